// What the box does with the bytes it receives: every byte goes to the log; at the
// debugger's rate the chip's on-chip debugger takes them, otherwise the command sentences
// "$PQRVC,<letter>" (8 bytes, no line end) act on the box's state, and between "$PQRVC,P"
// and "$PQRVC,G" its loader takes the rest.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "box_loader.h"
#include "box_state.h"
#include "on_chip_debugger.h"

namespace boxsim {

class BoxProtocol {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kDebuggerRate = 57600;

  // `log` may be null.
  BoxProtocol(BoxState& state, std::FILE* log, OnChipDebugger& debugger, BoxLoader& loader)
      : state_(state), log_(log), debugger_(debugger), loader_(loader) {}

  // The rate the line runs at now; set before the bytes received at it are given.
  void SetLineRate(int rate);
  bool debugging() const { return debugging_; }
  // The box streams its sentences: neither the debugger nor the loader has the line.
  bool streaming() const { return !debugging_ && !loader_.active(); }
  bool hungUp() const { return loader_.hungUp(); }

  // Bytes received at the rate last set; answers go to `out`.
  void Receive(const std::uint8_t* bytes, std::size_t count, Clock::time_point now, std::string& out);
  // Answers that have become due by `now` go to `out`.
  void Advance(Clock::time_point now, std::string& out) { loader_.Advance(now, out); }
  std::optional<Clock::time_point> NextEvent() const { return loader_.NextEvent(); }

 private:
  void OnCommand(char letter);

  BoxState& state_;
  std::FILE* log_;
  OnChipDebugger& debugger_;
  BoxLoader& loader_;
  bool debugging_ = false;
  std::string sentence_;  // from the last "$" on
};

}  // namespace boxsim
