// kelvane-boxsim's second log, beside the log of received bytes: one line for each thing
// that happened on the line and each fault it was told to make ("line at 57600 baud",
// "exchange 5 answered one byte short: 05").
#pragma once

#include <cstdio>
#include <string>

namespace boxsim {

class EventLog {
 public:
  // `file` may be null: nothing is written.
  explicit EventLog(std::FILE* file) : file_(file) {}
  void Write(const std::string& line) {
    if (file_ == nullptr) return;
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

}  // namespace boxsim
