// What the box does with the bytes it receives: every byte goes to the log, and the
// command sentences "$PQRVC,<letter>" (8 bytes, no line end) act on the box's state.
// The loader that follows "$PQRVC,P" and the on-chip debugger plug in beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "box_state.h"

namespace boxsim {

class BoxProtocol {
 public:
  // `log` may be null.
  BoxProtocol(BoxState& state, std::FILE* log) : state_(state), log_(log) {}

  void Receive(const std::uint8_t* bytes, std::size_t count);

 private:
  void OnCommand(char letter);

  BoxState& state_;
  std::FILE* log_;
  std::string sentence_;  // from the last "$" on
};

}  // namespace boxsim
