// A capture log read back whole: its records counted, and the first fault found in it.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

struct CaptureLogCheck {
  long records = 0;
  bool wellFormed = false;
  std::string firstFault;  // empty when well-formed
};

// Well-formed: every line ends in CR LF and starts with 14 digits of local time, a comma, its
// record number in 8 digits (from 00000000, one more each line) and a comma.
inline CaptureLogCheck CheckCaptureLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  CaptureLogCheck check;
  const auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
  };
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = text.find("\r\n", begin);
    char expected[24];
    std::snprintf(expected, sizeof expected, "%8.8ld", check.records);
    if (end == std::string::npos) {
      check.firstFault = "record " + std::to_string(check.records) + " is cut short";
    } else if (end - begin < 24 || !digits(begin, 14) || text[begin + 14] != ',' ||
               text.compare(begin + 15, 8, expected) != 0 || text[begin + 23] != ',') {
      check.firstFault = "record " + std::to_string(check.records) + " reads \"" + text.substr(begin, 40) + "\"";
    } else if (text.find('\n', begin) < end) {
      check.firstFault = "record " + std::to_string(check.records) + " holds a bare line feed";
    }
    if (!check.firstFault.empty()) return check;
    ++check.records;
    begin = end + 2;
  }
  check.wellFormed = true;
  return check;
}

}  // namespace test
