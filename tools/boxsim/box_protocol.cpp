#include "box_protocol.h"

namespace boxsim {
namespace {
constexpr char kCommandPrefix[] = "$PQRVC,";
constexpr std::size_t kPrefixLength = sizeof kCommandPrefix - 1;
}  // namespace

void BoxProtocol::SetLineRate(int rate) {
  const bool debugging = rate == kDebuggerRate;
  if (debugging == debugging_) return;
  debugging_ = debugging;
  if (debugging) {
    // The line was held in break: the debugger starts afresh, and the chip it halts
    // leaves any load behind.
    debugger_.StartSession();
    loader_.Stop();
  }
}

void BoxProtocol::Receive(const std::uint8_t* bytes, std::size_t count, Clock::time_point now, std::string& out) {
  if (log_ != nullptr && count > 0) {
    std::fwrite(bytes, 1, count, log_);
    std::fflush(log_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (debugging_) {
      debugger_.Receive(bytes[i], now, out);
      continue;
    }
    if (loader_.active()) loader_.Receive(&bytes[i], 1, now);
    const char c = static_cast<char>(bytes[i]);
    if (c == '$') sentence_.clear();
    if (sentence_.empty() && c != '$') continue;
    sentence_ += c;
    if (sentence_.size() < kPrefixLength + 1) continue;
    if (sentence_.compare(0, kPrefixLength, kCommandPrefix) == 0) OnCommand(sentence_.back());
    sentence_.clear();
  }
  Advance(now, out);
}

void BoxProtocol::OnCommand(char letter) {
  ++state_.commands;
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
