// Reading a capture log back in tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The log split at CR LF; every line must end with one.
inline std::vector<std::string> LogLines(const std::string& path) {
  const std::string text = FileText(path);
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) {
      ADD_FAILURE() << "unterminated line: " << text.substr(begin);
      break;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

// The capture log that the window wrote for regress stream `name` shown on page `page`
// (1 to 5): its part of tests/regress/NAME.capture.
inline std::string RegressPageLog(const std::string& name, int page) {
  std::istringstream in(FileText(std::string(KELVANE_SOURCE_DIR) + "/tests/regress/" + name + ".capture"));
  std::string line, log;
  bool inPage = false;
  while (std::getline(in, line)) {
    if (line.rfind("page ", 0) == 0) {
      inPage = line == "page " + std::to_string(page);
      continue;
    }
    if (inPage) log += line + "\n";
  }
  return log;
}

// True when the process still holds a descriptor open on `path`.
inline bool FileIsOpen(const std::string& path) {
  const auto target = std::filesystem::weakly_canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto linked = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && linked == target) return true;
  }
  return false;
}

}  // namespace test
