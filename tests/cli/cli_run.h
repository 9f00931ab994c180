// kelvane-cli run as a user runs it: a program with its arguments, in a working folder
// of its own, with settings of its own (XDG_CONFIG_HOME), its output and status kept.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/answer_pause.h"
#include "support/child_process.h"
#include "support/flash_box.h"
#include "support/temp_dir.h"

namespace test {

inline const std::string kCli = std::string(KELVANE_BIN_DIR) + "/kelvane-cli";
inline const std::string kBoxsimProgram = std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim";

// The exit status, or -1 for a program that did not end by exit.
inline int ExitStatus(const std::optional<int>& waitStatus) {
  return waitStatus && WIFEXITED(*waitStatus) ? WEXITSTATUS(*waitStatus) : -1;
}

struct CliResult {
  int status = -1;
  std::vector<std::string> out;  // standard output, line by line
  std::string err;               // standard error
};

class CliRunner {
 public:
  // Starts kelvane-cli with `arguments`; its standard input is a pipe (no terminal).
  std::unique_ptr<ChildProcess> StartCli(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {kCli};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The answers given on the command line come as a person's would.
    const bool asks = !arguments.empty() && (arguments[0] == "save" || arguments[0] == "flash");
    if (asks) argv.insert(argv.end(), {"--answer-after", std::to_string(kAnswerPause.count())});
    return std::make_unique<ChildProcess>(argv, std::vector<std::string>{"XDG_CONFIG_HOME=" + config.path().string()},
                                          dir.path(), errorPath());
  }
  // Runs it to its end, at most `timeout`.
  CliResult RunCli(const std::vector<std::string>& arguments,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    auto process = StartCli(arguments);
    process->CloseInput();
    return FinishCli(*process, timeout);
  }
  CliResult FinishCli(ChildProcess& process, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    CliResult result;
    result.out = process.ReadLines(timeout);
    result.status = ExitStatus(process.Wait(timeout));
    result.err = ReadWholeFile(errorPath());
    return result;
  }
  std::string SettingsFile() const { return config.File("Brasolt Marine/Kelvane.conf"); }
  void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(config.path() / "Brasolt Marine");
    std::ofstream(SettingsFile(), std::ios::binary) << text;
  }

  TempDir dir;     // the working folder
  TempDir config;  // XDG_CONFIG_HOME

 private:
  std::string errorPath() const { return dir.File("stderr.txt"); }
};

// The nine rows of each JSON object that `monitor --json` or `decode --json` printed.
inline std::vector<std::vector<std::string>> JsonRows(const std::vector<std::string>& lines) {
  static const std::regex rows(R"re("rows":\[((?:"[^"]*",?){9})\])re");
  static const std::regex row(R"re("([^"]*)")re");
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : lines) {
    std::smatch match;
    if (!std::regex_search(line, match, rows)) continue;
    const std::string list = match[1];
    std::vector<std::string> screen;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), row); it != std::sregex_iterator(); ++it) {
      screen.push_back((*it)[1]);
    }
    out.push_back(screen);
  }
  return out;
}

}  // namespace test
