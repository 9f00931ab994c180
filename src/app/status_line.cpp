/*
 * Counts blocks by whole second and joins the line's state into one text, ending early when
 * disconnected.
 */
#include "app/status_line.h"

#include "platform/c_locale.h"
#include "serial/sentence_watch.h"

namespace app {

void BlockRate::Take(std::int64_t now) {
  if (now == second_) {
    ++count_;
    return;
  }
  // After 3 blocks in second 10, a block in second 11 keeps 3 here; one in second 12 keeps 0,
  // since second 11 had none.
  previous_ = now == second_ + 1 ? count_ : 0;
  second_ = now;
  count_ = 1;
}

int BlockRate::PerSecond(std::int64_t now) const {
  if (now == second_) return previous_;
  // No block has come yet in this second, so `count_` is still the finished second's.
  if (now == second_ + 1) return count_;
  return 0;
}

std::string StatusBarText(const LineState& state) {
  std::string text = state.portName;
  if (!state.device.empty()) text += " " + state.device;
  text += platform::FormatC(" | %d baud", static_cast<int>(state.baudRate));
  if (!state.connected) return text + " | disconnected";
  text += state.recording ? platform::FormatC(" | recording, %d records", static_cast<int>(state.records))
                          : std::string(" | connected");
  text += platform::FormatC(" | %d blocks/s", state.blocksPerSecond);
  if (!state.boxStatus.empty()) text += " | " + state.boxStatus;
  if (state.unrecognised) text += std::string(" | ") + serial::kUnrecognisedWarning;
  return text;
}

}  // namespace app
