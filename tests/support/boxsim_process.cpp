/*
 * Runs the box simulator as a child process, takes its first line of output as the device path,
 * and ends it with SIGTERM.
 */
#include "support/boxsim_process.h"

#include <sys/wait.h>

#include <csignal>

namespace test {
namespace {

std::vector<std::string> CommandLine(const std::string& program, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

}  // namespace

BoxsimProcess::BoxsimProcess(const std::string& program, const std::vector<std::string>& options,
                             const std::filesystem::path& workingDir)
    : process_(CommandLine(program, options), {}, workingDir) {
  if (!process_.started()) return;
  // A program that prints no line within ten seconds leaves the path empty, so started() is false
  // even while it runs.
  if (auto line = process_.ReadLine(std::chrono::seconds(10))) devicePath_ = *line;
}

bool BoxsimProcess::Stop(std::chrono::milliseconds timeout) {
  process_.Signal(SIGTERM);
  const std::optional<int> status = process_.Wait(timeout);
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace test
