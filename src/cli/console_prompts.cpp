#include "cli/console_prompts.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "flash/image_messages.h"

namespace cli {
namespace {

// Plain progress lines per span: one per 4 KB of the whole address space.
constexpr unsigned long kPlainLines = 16;
// The string of marks in Progress must be at least this long, since the precision cannot draw more
// than it holds.
constexpr int kBarWidth = 30;

bool IsFileFailure(const std::string& text) {
  // A message may name the file and the reason on a line of its own.
  const std::string first = text.substr(0, text.find('\n'));
  for (const char* message : {kOpenImageMessage, kNotRegularImageMessage, kImageTooLargeMessage, kCloseImageMessage,
                              kReadErrorMessage, kWriteErrorMessage, kInvalidFileTypeMessage}) {
    if (first == message) return true;
  }
  return text.rfind("Error in file format", 0) == 0;
}

}  // namespace

ConsolePrompts::ConsolePrompts(platform::ConsoleAnswers& answers, const platform::ConsoleLoop& signals, std::FILE* out,
                               std::FILE* err, bool errTerminal, flash::AddressSpan span)
    : answers_(answers), signals_(signals), out_(out), err_(err), errTerminal_(errTerminal), span_(span) {}

bool ConsolePrompts::Ask(const std::string& question, flash::AskButtons buttons) {
  EndBar();
  return answers_.Answer(question, buttons == flash::AskButtons::YesNo, err_);
}

void ConsolePrompts::Tell(const std::string& text) {
  EndBar();
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
}

void ConsolePrompts::Fail(const std::string& text) {
  EndBar();
  std::fprintf(err_, "Error: %s\n", text.c_str());
  // The first failure is the one the others follow from.
  if (failure_ == kExitDone) failure_ = IsFileFailure(text) ? kExitFile : kExitBox;
}

void ConsolePrompts::GoingOnDespiteStop() {
  // After a hang-up the terminal is gone: nobody is there to read it.
  if (signals_.LastSignal() == platform::kHangUpSignal && errTerminal_) return;
  EndBar();
  std::fputs(
      "Stopping now would leave the box's flash half programmed: the load goes on to its end. Press Ctrl+C again "
      "to stop it.\n",
      err_);
  std::fflush(err_);
}

void ConsolePrompts::Progress(const std::string& addressText) {
  const unsigned long address = std::strtoul(addressText.c_str(), nullptr, 16);
  const unsigned long size = span_.end > span_.first ? span_.end - span_.first : 0;
  const unsigned long offset = std::min(size, address > span_.first ? address - span_.first : 0);
  const auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    start_ = now;
    startOffset_ = offset;
    reached_ = offset;
    nextLine_ = address;
  }
  if (!errTerminal_) {
    if (address < nextLine_) return;
    nextLine_ = address + std::max(1UL, size / kPlainLines);
    std::fprintf(err_, "FLASH %s\n", addressText.c_str());
    return;
  }
  // The bar never runs back: an end record at address 0000 comes last.
  reached_ = std::max(reached_, offset);
  const double share = size == 0 ? 1.0 : static_cast<double>(reached_) / static_cast<double>(size);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(reached_ - startOffset_) / seconds : 0;
  const double left = rate > 0 ? static_cast<double>(size - reached_) / rate : 0;
  const int filled = static_cast<int>(share * kBarWidth);
  std::fprintf(err_, "\r[%.*s%*s] %3.0f%%  %s  %6.0f B/s  %3.0f s left\x1b[K", filled, "##############################",
               kBarWidth - filled, "", share * 100, addressText.c_str(), rate, left);
  std::fflush(err_);
  barShown_ = true;
}

void ConsolePrompts::EndBar() {
  if (barShown_) std::fputs("\n", err_);
  barShown_ = false;
}

}  // namespace cli
