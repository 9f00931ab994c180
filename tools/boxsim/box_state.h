// What the box shows and reports in its status sentence; changed by the "$PQRVC" commands.
#pragma once

#include <string>

namespace boxsim {

struct BoxState {
  static constexpr int kPages = 4;

  int displayPage = 1;  // the page on the box's own display
  int setPage = 0;      // the page last made the current display; 0: none yet
  bool lastWasSet = false;
  long commands = 0;  // commands received

  // At most 10 characters, no comma.
  std::string StatusText() const {
    return (lastWasSet ? "SET " : "PAGE ") + std::to_string(lastWasSet ? setPage : displayPage) + " ";
  }
};

}  // namespace boxsim
