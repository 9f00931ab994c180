// What the box does with the bytes it receives: every byte goes to the log; at the
// debugger's rate the chip's on-chip debugger takes them from its sync on, otherwise the
// command sentences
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
#include "event_log.h"
#include "on_chip_debugger.h"

namespace boxsim {

class BoxProtocol {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kDebuggerRate = 57600;

  // `log` may be null. `breakZeroDelay`: how long after the line comes to the debugger's
  // rate the program's receiver reads the break's 0x00 (a pseudo-terminal carries no
  // break, so the box makes it).
  BoxProtocol(BoxState& state, std::FILE* log, EventLog& events, OnChipDebugger& debugger, BoxLoader& loader,
              Clock::duration breakZeroDelay)
      : state_(state),
        log_(log),
        events_(events),
        debugger_(debugger),
        loader_(loader),
        breakZeroDelay_(breakZeroDelay) {}

  // The rate the line runs at `now`; set before the bytes received at it are given.
  void SetLineRate(int rate, Clock::time_point now);
  bool debugging() const { return debugging_; }
  // The box streams its sentences: neither the debugger nor the loader has the line.
  bool streaming() const { return !debugging_ && !loader_.active(); }
  bool hungUp() const { return loader_.hungUp(); }

  // Bytes received at the rate last set; answers go to `out`.
  void Receive(const std::uint8_t* bytes, std::size_t count, Clock::time_point now, std::string& out);
  // Answers that have become due by `now` go to `out`.
  void Advance(Clock::time_point now, std::string& out);
  std::optional<Clock::time_point> NextEvent() const;

 private:
  void OnCommand(char letter);
  // A byte read at the line's own rate: part of a command sentence, or of a load.
  void TakeNormalByte(std::uint8_t byte, Clock::time_point now);

  BoxState& state_;
  std::FILE* log_;
  EventLog& events_;
  OnChipDebugger& debugger_;
  BoxLoader& loader_;
  const Clock::duration breakZeroDelay_;
  std::optional<Clock::time_point> breakZeroDue_;
  int rate_ = 0;
  int normalRate_ = 0;  // what the line ran at before the debugger's rate: what bytes outside it were sent at
  bool debugging_ = false;
  std::string sentence_;  // from the last "$" on
};

}  // namespace boxsim
