// The status bar's line under the picture: which port and device, the rate, the state of
// the line and of a recording, how many blocks come, the box's own status text, and the
// warning of a line that brings nothing known.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace app {

// Blocks a second on a clock of whole seconds: the count of the last whole second.
class BlockRate {
 public:
  void Take(std::int64_t now);
  int PerSecond(std::int64_t now) const;

 private:
  std::int64_t second_ = std::numeric_limits<std::int64_t>::min();  // of the blocks counted
  int count_ = 0;                                                   // in `second_`
  int previous_ = 0;                                                // in the second before it
};

struct LineState {
  std::string portName;  // "COM8:"
  std::string device;    // where the settings map it; empty: nowhere
  std::int32_t baudRate = 0;
  bool connected = false;
  bool recording = false;
  std::int32_t records = 0;
  int blocksPerSecond = 0;
  std::string boxStatus;      // the box's last status text
  bool unrecognised = false;  // the blocks have held nothing known for a while
};

// "COM8: /dev/ttyUSB0 | 9600 baud | connected | 4 blocks/s | PAGE 1"; the warning of an
// unrecognised line comes last.
std::string StatusBarText(const LineState& state);

}  // namespace app
