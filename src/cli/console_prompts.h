// The firmware service's prompts on a console: questions answered as the options say or
// on the terminal, notices on standard output, failures as "Error: ..." lines, and the
// progress as a bar on a terminal (percent, address, rate, time left) or plain lines.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/exit_status.h"
#include "flash/ocd_prompts.h"
#include "platform/console/console_messages.h"

namespace cli {

class ConsolePrompts final : public flash::Prompts {
 public:
  // `span`: the bytes of address space the progress runs over, from address 0.
  ConsolePrompts(platform::ConsoleAnswers& answers, std::FILE* out, std::FILE* err, bool errTerminal,
                 unsigned long span);

  bool Ask(const std::string& question, flash::AskButtons buttons) override;
  void Tell(const std::string& text) override;
  void Fail(const std::string& text) override;
  void Progress(const std::string& addressText) override;

  // The exit status of the failures shown so far: a file's, else the box's.
  int FailureStatus() const { return failure_; }

 private:
  // Ends a progress bar's line before other text.
  void EndBar();

  platform::ConsoleAnswers& answers_;
  std::FILE* out_;
  std::FILE* err_;
  const bool errTerminal_;
  const unsigned long span_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool barShown_ = false;
  unsigned long nextLine_ = 0;  // the next address that gets a plain progress line
  int failure_ = kExitDone;
};

}  // namespace cli
