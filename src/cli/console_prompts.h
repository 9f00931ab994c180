// The firmware service's prompts on a console: questions answered as the options say or
// on the terminal, notices on standard output, failures as "Error: ..." lines, and the
// progress as a bar on a terminal (percent, address, rate, time left) or plain lines.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/exit_status.h"
#include "flash/image_span.h"
#include "flash/ocd_prompts.h"
#include "platform/console/console_loop.h"
#include "platform/console/console_messages.h"

namespace cli {

class ConsolePrompts final : public flash::Prompts {
 public:
  // `span`: the addresses the progress runs over; `signals`: where Ctrl+C and its kin are
  // counted, the requests to stop.
  ConsolePrompts(platform::ConsoleAnswers& answers, const platform::ConsoleLoop& signals, std::FILE* out,
                 std::FILE* err, bool errTerminal, flash::AddressSpan span);

  bool Ask(const std::string& question, flash::AskButtons buttons) override;
  void Tell(const std::string& text) override;
  void Fail(const std::string& text) override;
  void Progress(const std::string& addressText) override;
  int StopRequests() const override { return signals_.SignalCount(); }
  void GoingOnDespiteStop() override;

  // The exit status of the failures shown so far: a file's, else the box's.
  int FailureStatus() const { return failure_; }

 private:
  // Ends a progress bar's line before other text.
  void EndBar();

  platform::ConsoleAnswers& answers_;
  const platform::ConsoleLoop& signals_;
  std::FILE* out_;
  std::FILE* err_;
  const bool errTerminal_;
  const flash::AddressSpan span_;
  // The rate counts from the first progress, not from the questions before it.
  std::chrono::steady_clock::time_point start_;
  unsigned long startOffset_ = 0;  // into the span, at the first progress
  unsigned long reached_ = 0;      // the furthest offset into the span shown
  bool started_ = false;
  bool barShown_ = false;
  unsigned long nextLine_ = 0;  // the next address that gets a plain progress line
  int failure_ = kExitDone;
};

}  // namespace cli
