// What the box sends unasked: the seven NMEA sentences and its status sentence, in a
// fixed cycle, with the boat's values at the moment each sentence is made.
#pragma once

#include <chrono>
#include <string>

#include "boat_model.h"
#include "box_state.h"

namespace boxsim {

// "$" body "*" checksum CR LF.
std::string Sentence(const std::string& body);

class NmeaStream {
 public:
  NmeaStream(BoatModel& boat, const BoxState& state);
  // The next sentence, the boat moved on to `elapsed` since the start; `utc` is the time
  // of the position fix.
  std::string Next(std::chrono::duration<double> elapsed, std::chrono::system_clock::time_point utc);

 private:
  std::string Make(int kind, std::chrono::system_clock::time_point utc) const;

  BoatModel& boat_;
  const BoxState& state_;
  int next_ = 0;  // position in the cycle of data sentences
  int sinceStatus_ = 0;
};

}  // namespace boxsim
