// A program the test starts and ends: its standard output read line by line, every wait
// bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

class ChildProcess {
 public:
  // Starts `argv[0]` (a path) with `argv`, this process's environment with `environment`
  // ("NAME=value") laid over it, in `workingDir`. Standard input is a pipe that stays open
  // until CloseInput; standard error is inherited, or written to `errorPath` when given.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::filesystem::path& workingDir, const std::string& errorPath = {});
  ~ChildProcess();  // a child still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool Signal(int signal);
  // Writes `bytes` to the child's standard input; false when it is closed.
  bool WriteInput(const std::string& bytes);
  // Ends the child's standard input.
  void CloseInput();
  // The wait status once the child has ended, or nothing when `timeout` passed first.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // The next line of standard output (without its LF), or nothing at its end or timeout.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // The lines of standard output until its end, or until `timeout` passes.
  std::vector<std::string> ReadLines(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int pidFd_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string pending_;
  std::optional<int> status_;
};

// Waits until `pid` has a handler for `signal` installed, or `timeout` passes.
bool WaitForSignalHandler(pid_t pid, int signal, std::chrono::milliseconds timeout);
// Whether `pid` ignores `signal` now.
bool IgnoresSignal(pid_t pid, int signal);
// Waits until `pid` has a descriptor open on `path` (its links resolved), or `timeout` passes.
bool WaitForOpenFile(pid_t pid, const std::string& path, std::chrono::milliseconds timeout);

}  // namespace test
