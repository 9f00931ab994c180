// Watches a line for blocks that hold nothing the program knows: a line at the wrong rate
// gives blocks of noise that never fail, so the screen would only stay dashes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace serial {

// How long blocks may hold nothing known before the rate is said to be wrong: a box sends
// its sentences every second, so ten seconds without one is no gap of a working line.
inline constexpr std::int64_t kUnrecognisedSeconds = 10;
inline constexpr char kUnrecognisedWarning[] = "No sentences recognised: check the baud rate";

// Whether `block` holds one of the seven sentence kinds or the box's status sentence.
bool HoldsKnownSentence(const std::string& block);

class SentenceWatch {
 public:
  // Takes one block received at `now` (whole seconds). True when the warning begins with
  // this block.
  bool Take(const std::string& block, std::int64_t now);
  // Every block for kUnrecognisedSeconds or longer has held nothing known.
  bool Warning() const { return warning_; }
  // At least one block held a known sentence.
  bool AnyRecognised() const { return anyRecognised_; }

 private:
  std::optional<std::int64_t> unrecognisedSince_;  // the first block of the run without one
  bool warning_ = false;
  bool anyRecognised_ = false;
};

}  // namespace serial
