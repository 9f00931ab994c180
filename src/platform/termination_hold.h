// Work that a signal to end the program must not cut short: a firmware load, which a
// record cut in half leaves unable to start the box. While one is held, the window's
// repeated termination signals wait for it as its first one does.
#pragma once

namespace platform {

class TerminationHold {
 public:
  TerminationHold();
  ~TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;

  // Whether one is held anywhere; safe in a signal handler.
  static bool Held();
};

}  // namespace platform
