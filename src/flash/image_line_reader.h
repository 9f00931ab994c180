// Reading an image file line by line as text: a CR LF line end reads as LF, a bare LF
// is a line end too, and a line holds at most 58 characters before its line end.
#pragma once

#include <cstdio>
#include <string>

inline constexpr std::size_t kMaxImageLineLength = 58;

enum class LineReadStatus { Line, EndOfFile, TooLong, ReadError };

struct ImageLine {
  LineReadStatus status = LineReadStatus::EndOfFile;
  std::string text;             // Line: the characters read, with the LF when the line had one
  const char* error = nullptr;  // TooLong and ReadError: the text to show
};

class ImageLineReader {
 public:
  // `file` stays the caller's; open it in binary mode, the reader folds CR LF itself.
  explicit ImageLineReader(std::FILE* file) : file_(file) {}

  // The next line. EndOfFile when nothing is left (an empty file has an empty first line,
  // which is the caller's to decide). A line that is too long is passed over to its line
  // end, so reading can go on after it.
  ImageLine ReadLine();

 private:
  int ReadCharacter();
  std::FILE* file_;
};
