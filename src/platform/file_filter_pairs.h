// File-dialog filters as the application writes them: "description|patterns|...||".
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FileFilterPair {
  std::string description;  // "Text Files (*.txt)"
  std::string patterns;     // "*.txt", or several: "*.bmp;*.dib"
  bool operator==(const FileFilterPair&) const = default;
};

// "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||" gives {"Text Files (*.txt)", "*.txt"}
// and {"HEX Files (*.hex)", "*.hex"}. The list ends at the first empty field, and a
// description without patterns is left out with all that follows it.
std::vector<FileFilterPair> ParseFileFilter(const std::string& filter);

}  // namespace platform
