// Reading an image file's text line by line: a CR LF line end reads as LF, a bare LF is a
// line end too, and a line holds at most 58 characters before its line end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxImageLineLength = 58;

enum class LineReadStatus { Line, EndOfFile, TooLong };

struct ImageLine {
  LineReadStatus status = LineReadStatus::EndOfFile;
  std::string text;             // Line: the characters read, with the LF when the line had one
  const char* error = nullptr;  // TooLong: the text to show
};

class ImageLineReader {
 public:
  // `text` is the whole file as read; it stays the caller's and must outlive the reader.
  explicit ImageLineReader(std::string_view text) : text_(text) {}

  // The next line. EndOfFile when nothing is left (an empty file has an empty first line,
  // which is the caller's to decide). A line that is too long is passed over to its line
  // end, so reading can go on after it.
  ImageLine ReadLine();
  // Lines read so far, counted from 1; a line passed over counts too.
  std::size_t lineNumber() const { return lineNumber_; }

 private:
  int ReadCharacter();
  std::string_view text_;
  std::size_t next_ = 0;
  std::size_t lineNumber_ = 0;
};
