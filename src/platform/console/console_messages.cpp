#include "platform/console/console_messages.h"

#include <cctype>
#include <thread>

namespace platform {
namespace {

// The first word of a line the user typed: nothing until it says yes or no.
std::optional<bool> ParseAnswer(const std::string& line) {
  // Leading blanks are skipped and the first blank after a character ends the word: "  Yes please"
  // gives "yes".
  std::string word;
  for (const char c : line) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (word.empty()) continue;
      break;
    }
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (word == "y" || word == "yes" || word == "ok") return true;
  if (word == "n" || word == "no" || word == "cancel") return false;
  return std::nullopt;
}

std::optional<std::string> ReadLine(std::FILE* input) {
  std::string line;
  int c;
  while ((c = std::fgetc(input)) != EOF && c != '\n') line += static_cast<char>(c);
  // Text cut off by end of file still counts as a line; only an empty rest gives nothing.
  if (c == EOF && line.empty()) return std::nullopt;
  return line;
}

}  // namespace

ConsoleAnswers::ConsoleAnswers(std::deque<bool> given, std::optional<bool> always, std::FILE* input,
                               std::chrono::milliseconds pause)
    : given_(std::move(given)), always_(always), input_(input), pause_(pause) {}

bool ConsoleAnswers::Answer(const std::string& question, bool yesNo, std::FILE* out) {
  const char* yes = yesNo ? "Yes" : "OK";
  const char* no = yesNo ? "No" : "Cancel";
  std::optional<bool> answer;
  const char* source = "";
  if (!given_.empty()) {
    answer = given_.front();
    given_.pop_front();
    source = " (from --answers)";
  } else if (always_) {
    answer = always_;
    source = *always_ ? " (from --yes)" : " (from --no)";
  }
  if (answer) std::this_thread::sleep_for(pause_);
  if (!answer && input_ != nullptr) {
    while (!answer) {
      std::fprintf(out, "%s [%s] ", question.c_str(), yesNo ? "y/n" : "ok/cancel");
      std::fflush(out);
      const std::optional<std::string> line = ReadLine(input_);
      if (!line) break;
      answer = ParseAnswer(*line);
    }
    if (answer) return *answer;
    source = " (the terminal closed)";
  } else if (!answer) {
    source = " (no answer given)";
  }
  const bool result = answer.value_or(false);
  std::fprintf(out, "%s %s%s\n", question.c_str(), result ? yes : no, source);
  return result;
}

MessageResult ConsoleMessages::ShowMessage(const std::string& text, const std::string& caption,
                                           MessageButtons buttons) {
  if (buttons == MessageButtons::Ok) {
    if (caption == "Error") {
      std::fprintf(out_, "Error: %s\n", text.c_str());
    } else {
      std::fprintf(out_, "%s\n", text.c_str());
    }
    return MessageResult::Ok;
  }
  const bool yesNo = buttons == MessageButtons::YesNo;
  const bool yes = answers_.Answer(text, yesNo, out_);
  // The same bool maps to the pair of buttons asked for: false is No or Cancel.
  if (yesNo) return yes ? MessageResult::Yes : MessageResult::No;
  return yes ? MessageResult::Ok : MessageResult::Cancel;
}

}  // namespace platform
