#include "box_protocol.h"

#include <algorithm>

namespace boxsim {
namespace {
constexpr char kCommandPrefix[] = "$PQRVC,";
constexpr std::size_t kPrefixLength = sizeof kCommandPrefix - 1;
}  // namespace

void BoxProtocol::SetLineRate(int rate, Clock::time_point now) {
  if (rate != rate_) events_.Write("line at " + std::to_string(rate) + " baud");
  rate_ = rate;
  const bool debugging = rate == kDebuggerRate;
  if (!debugging) normalRate_ = rate;
  if (debugging == debugging_) return;
  debugging_ = debugging;
  breakZeroDue_.reset();
  if (debugging) {
    // The line was held in break: the debugger starts afresh, and the chip it halts
    // leaves any load behind.
    debugger_.StartSession();
    loader_.Stop();
    breakZeroDue_ = now + breakZeroDelay_;
  }
}

void BoxProtocol::Receive(const std::uint8_t* bytes, std::size_t count, Clock::time_point now, std::string& out) {
  if (log_ != nullptr && count > 0) {
    std::fwrite(bytes, 1, count, log_);
    std::fflush(log_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!debugging_ || !debugger_.Takes(bytes[i])) {
      TakeNormalByte(bytes[i], now);
      continue;
    }
    if (breakZeroDue_) {
      // The program's receiver would have read the break's 0x00 by now; this box did not
      // make it in time, and the sync's read-back comes short.
      std::fprintf(stderr, "kelvane-boxsim: the sync came before the break's 0x00 was due (--break-zero-ms)\n");
      events_.Write("sync before the break's 0x00");
      breakZeroDue_.reset();
    }
    debugger_.Receive(bytes[i], now, out);
  }
  Advance(now, out);
}

void BoxProtocol::Advance(Clock::time_point now, std::string& out) {
  if (breakZeroDue_ && now >= *breakZeroDue_) {
    out += '\0';
    breakZeroDue_.reset();
  }
  loader_.Advance(now, out);
}

std::optional<BoxProtocol::Clock::time_point> BoxProtocol::NextEvent() const {
  const std::optional<Clock::time_point> loader = loader_.NextEvent();
  if (!breakZeroDue_) return loader;
  return loader ? std::min(*loader, *breakZeroDue_) : *breakZeroDue_;
}

void BoxProtocol::TakeNormalByte(std::uint8_t byte, Clock::time_point now) {
  if (loader_.active()) loader_.Receive(&byte, 1, now);
  const char c = static_cast<char>(byte);
  if (c == '$') sentence_.clear();
  if (sentence_.empty() && c != '$') return;
  sentence_ += c;
  if (sentence_.size() < kPrefixLength + 1) return;
  if (sentence_.compare(0, kPrefixLength, kCommandPrefix) == 0) OnCommand(sentence_.back());
  sentence_.clear();
}

void BoxProtocol::OnCommand(char letter) {
  ++state_.commands;
  events_.Write(std::string("command ") + letter + " at " + std::to_string(normalRate_) + " baud");
  switch (letter) {
    case 'N':  // next display page
      state_.displayPage = state_.displayPage % BoxState::kPages + 1;
      state_.lastWasSet = false;
      break;
    case 'S':  // the page shown becomes the current display
      state_.setPage = state_.displayPage;
      state_.lastWasSet = true;
      break;
    case 'P':  // a load is coming
      loader_.Start();
      break;
    case 'G':  // go on after a connection or a load
      loader_.Stop();
      break;
    default:
      break;
  }
}

}  // namespace boxsim
