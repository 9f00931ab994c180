// Message boxes on a console: notices and failures become lines on standard error
// ("Error: Unable to open the port"); a question takes the next answer given on the
// command line or, on an interactive terminal, the user's, and is never answered silently.
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "platform/shell.h"

namespace platform {

class ConsoleAnswers {
 public:
  // `given`: answers in order (true Yes or OK); `always`: the answer to every question
  // after them; `input`: the terminal to ask on when neither has one, or null; `pause`:
  // how long a question waits for an answer of the first two.
  ConsoleAnswers(std::deque<bool> given, std::optional<bool> always, std::FILE* input,
                 std::chrono::milliseconds pause = {});

  // Whether every question can be answered, by the command line or by the user.
  bool CanAnswer() const { return always_.has_value() || !given_.empty() || input_ != nullptr; }
  // The answer to `question` (written to `out` with the answer and where it came from).
  // With none to give, No.
  bool Answer(const std::string& question, bool yesNo, std::FILE* out);

 private:
  std::deque<bool> given_;
  std::optional<bool> always_;
  std::FILE* input_;
  std::chrono::milliseconds pause_;
};

class ConsoleMessages final : public Messages {
 public:
  ConsoleMessages(ConsoleAnswers& answers, std::FILE* out) : answers_(answers), out_(out) {}

  MessageResult ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons) override;

 private:
  ConsoleAnswers& answers_;
  std::FILE* out_;
};

}  // namespace platform
