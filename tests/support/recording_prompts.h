// The firmware service's prompts for tests: every question, notice, failure and progress
// address in order, and questions answered from a script.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "flash/ocd_prompts.h"
#include "support/answer_pause.h"

namespace test {

class RecordingPrompts final : public flash::Prompts {
 public:
  // Answers for the next questions, each `answerPause` after its question; a question with
  // none left is answered No.
  std::deque<bool> answers;
  // A line with no simulated box behind it (the fuzz targets' own) needs no pause.
  std::chrono::milliseconds answerPause = kAnswerPause;
  // Called with each entry as it is recorded, while its prompt is up.
  std::function<void(const std::string& entry)> onPrompt;
  // "ask: ...", "tell: ...", "fail: ..." in order; progress addresses go to `progress`.
  std::vector<std::string> entries;
  std::vector<std::string> progress;

  bool Ask(const std::string& question, flash::AskButtons) override {
    Record("ask: " + question);
    if (answers.empty()) return false;
    std::this_thread::sleep_for(answerPause);
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Tell(const std::string& text) override { Record("tell: " + text); }
  void Fail(const std::string& text) override { Record("fail: " + text); }
  void Progress(const std::string& addressText) override { progress.push_back(addressText); }

 private:
  void Record(std::string entry) {
    entries.push_back(std::move(entry));
    if (onPrompt) onPrompt(entries.back());
  }
};

}  // namespace test
