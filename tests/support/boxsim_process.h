// kelvane-boxsim started for a test or a benchmark, on a pseudo-terminal of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace test {

class BoxsimProcess {
 public:
  // Starts `program` with `options` in `workingDir` and reads the line's path it prints.
  BoxsimProcess(const std::string& program, const std::vector<std::string>& options,
                const std::filesystem::path& workingDir);

  // The program runs and has said where its line is.
  bool started() const { return !devicePath_.empty(); }
  const std::string& devicePath() const { return devicePath_; }
  ChildProcess& process() { return process_; }
  // Ends the program as SIGTERM does, so that it writes its memory image: true when it
  // ended cleanly within `timeout`.
  bool Stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  ChildProcess process_;
  std::string devicePath_;
};

}  // namespace test
