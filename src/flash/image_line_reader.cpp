/*
 * Reads text lines one character at a time, folding line ends before anything is counted, so CR LF
 * and LF files meet the same length limit.
 */
#include "flash/image_line_reader.h"

#include "flash/image_messages.h"

namespace {

ImageLine Failed(LineReadStatus status, const char* error) {
  ImageLine line;
  line.status = status;
  line.error = error;
  return line;
}

}  // namespace

int ImageLineReader::ReadCharacter() {
  const int c = std::getc(file_);
  if (c != '\r') return c;
  const int next = std::getc(file_);
  if (next == '\n') return '\n';
  // A lone CR is ordinary text; the character after it goes back to be read next.
  if (next != EOF) std::ungetc(next, file_);
  return c;
}

ImageLine ImageLineReader::ReadLine() {
  ImageLine line;
  line.status = LineReadStatus::Line;
  for (;;) {
    const int c = ReadCharacter();
    if (c == EOF) {
      if (std::ferror(file_)) return Failed(LineReadStatus::ReadError, kReadErrorMessage);
      // A last line without an LF is still returned as a line, and the following call reports the
      // end.
      if (line.text.empty()) line.status = LineReadStatus::EndOfFile;
      return line;
    }
    line.text.push_back(static_cast<char>(c));
    if (c == '\n') return line;
    // Tested after the LF return, so 58 characters plus LF pass and a 59th character breaks out.
    if (line.text.size() > kMaxImageLineLength) break;
  }
  for (int c = ReadCharacter(); c != '\n'; c = ReadCharacter()) {
    if (c == EOF) {
      if (std::ferror(file_)) return Failed(LineReadStatus::ReadError, kReadErrorMessage);
      break;
    }
  }
  return Failed(LineReadStatus::TooLong, kLineTooLongMessage);
}
