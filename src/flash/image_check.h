// An image file read whole and checked line by line before anything of it reaches the
// box: the load sends this text, never the file again.
#pragma once

#include <string>
#include <string_view>

namespace flash {

struct CheckedImage {
  std::string error;  // the refusal to show; empty for an image that may be loaded
  std::string text;   // the whole file as read
  bool ok() const { return error.empty(); }
};

// Reads the file at `path` (UTF-8, as the platform gives it): a regular file of at most
// 16 MB, else refused without being opened for reading. Then checks it.
CheckedImage ReadCheckedImage(const std::string& path);

// The refusal of an image's text, or nothing. Every line of a debugger or loader hex image
// after its tag is a blank line or a sound record (see CheckRecordLine) and a debugger
// image ends with its end record; a table image's header and lines convert as the load
// converts them and stay below FFFF; a file of no known kind has no further line.
std::string CheckImageText(std::string_view text);

}  // namespace flash
