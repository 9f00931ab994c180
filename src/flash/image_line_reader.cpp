#include "flash/image_line_reader.h"

#include "flash/image_messages.h"

namespace {

constexpr int kEnd = -1;

}  // namespace

int ImageLineReader::ReadCharacter() {
  if (next_ >= text_.size()) return kEnd;
  const auto c = static_cast<unsigned char>(text_[next_++]);
  if (c == '\r' && next_ < text_.size() && text_[next_] == '\n') {
    ++next_;
    return '\n';
  }
  return c;
}

ImageLine ImageLineReader::ReadLine() {
  ImageLine line;
  if (next_ >= text_.size()) return line;
  ++lineNumber_;
  line.status = LineReadStatus::Line;
  for (;;) {
    const int c = ReadCharacter();
    if (c == kEnd) return line;
    line.text.push_back(static_cast<char>(c));
    if (c == '\n') return line;
    if (line.text.size() > kMaxImageLineLength) break;
  }
  for (int c = ReadCharacter(); c != '\n' && c != kEnd; c = ReadCharacter()) {
  }
  line.text.clear();
  line.status = LineReadStatus::TooLong;
  line.error = kLineTooLongMessage;
  return line;
}
