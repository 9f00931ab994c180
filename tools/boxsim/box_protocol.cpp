#include "box_protocol.h"

namespace boxsim {
namespace {
constexpr char kCommandPrefix[] = "$PQRVC,";
constexpr std::size_t kPrefixLength = sizeof kCommandPrefix - 1;
}  // namespace

void BoxProtocol::Receive(const std::uint8_t* bytes, std::size_t count) {
  if (log_ != nullptr && count > 0) {
    std::fwrite(bytes, 1, count, log_);
    std::fflush(log_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '$') sentence_.clear();
    if (sentence_.empty() && c != '$') continue;
    sentence_ += c;
    if (sentence_.size() < kPrefixLength + 1) continue;
    if (sentence_.compare(0, kPrefixLength, kCommandPrefix) == 0) OnCommand(sentence_.back());
    sentence_.clear();
  }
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
    default:  // G (go on after a connection or a load) and the rest change nothing shown
      break;
  }
}

}  // namespace boxsim
