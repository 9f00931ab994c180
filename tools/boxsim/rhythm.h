// When the box's stream leaves: each byte at its time on the line (continuous), or in the
// rhythm of what stands between the box and the program: a USB adapter or a multiplexer
// that hands the bytes on in lumps, a sender that pauses between bursts, one that
// trickles single bytes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "pacer.h"

namespace boxsim {

struct RhythmSpec {
  enum class Kind { kContinuous, kLumps, kBursts, kSingle };
  Kind kind = Kind::kContinuous;
  // kLumps: how often the bytes due are handed on; kBursts: how often a burst starts;
  // kSingle: the time from one byte to the next.
  std::chrono::milliseconds period{0};
  std::int64_t burstBytes = 0;  // kBursts: bytes a burst sends at the line's pace
  bool operator==(const RhythmSpec&) const = default;
};

// "continuous", "lumps:MS", "bursts:BYTES/MS" or "single:MS"; nothing for anything else.
inline std::optional<RhythmSpec> ParseRhythm(const std::string& text) {
  using Kind = RhythmSpec::Kind;
  if (text == "continuous") return RhythmSpec{};
  const auto whole = [](const std::string& digits, long& out) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
      return false;
    }
    out = std::strtol(digits.c_str(), nullptr, 10);
    return out > 0;
  };
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string name = text.substr(0, colon);
  std::string value = text.substr(colon + 1);
  long bytes = 0;
  long ms = 0;
  if (name == "bursts") {
    const std::size_t slash = value.find('/');
    if (slash == std::string::npos || !whole(value.substr(0, slash), bytes)) return std::nullopt;
    value = value.substr(slash + 1);
  } else if (name != "lumps" && name != "single") {
    return std::nullopt;
  }
  if (!whole(value, ms)) return std::nullopt;
  const Kind kind = name == "lumps" ? Kind::kLumps : name == "bursts" ? Kind::kBursts : Kind::kSingle;
  return RhythmSpec{kind, std::chrono::milliseconds(ms), bytes};
}

// The pacer of the stream in a rhythm: how many bytes are due now and when the next are.
class Rhythm {
 public:
  using Clock = Pacer::Clock;
  using Kind = RhythmSpec::Kind;

  int rate() const { return pacer_.rate(); }
  const RhythmSpec& pace() const { return pace_; }
  // Starts anew at `rate` bit/s (0: nothing is sent) in the rhythm it has.
  void Restart(int rate, Clock::time_point now) { Restart(rate, pace_, now); }
  void Restart(int rate, const RhythmSpec& pace, Clock::time_point now) {
    pace_ = pace;
    origin_ = now;
    sentInPeriod_ = 0;
    // A lump, a burst or a single byte is due at the start; a lump brings nothing then.
    next_ = now;
    pacer_.Restart(rate, now);
  }

  // Bytes due now that have not been sent.
  std::int64_t Due(Clock::time_point now) {
    if (rate() <= 0) return 0;
    switch (pace_.kind) {
      case Kind::kContinuous:
        return pacer_.Due(now);
      case Kind::kLumps:
        if (now < next_) return 0;
        next_ = PeriodAfter(now);
        return pacer_.Due(now);
      case Kind::kBursts:
        if (now >= next_ + pace_.period) {
          next_ = PeriodAfter(now) - pace_.period;
          sentInPeriod_ = 0;
          pacer_.Restart(rate(), next_);
        }
        if (sentInPeriod_ >= pace_.burstBytes) return 0;
        return std::min(pacer_.Due(now), pace_.burstBytes - sentInPeriod_);
      case Kind::kSingle:
        return now >= next_ ? 1 : 0;
    }
    return 0;
  }
  void Sent(std::int64_t count) {
    pacer_.Sent(count);
    sentInPeriod_ += count;
    if (pace_.kind == Kind::kSingle) next_ += pace_.period * count;
  }
  // When the next bytes are due.
  Clock::time_point NextDue() const {
    switch (pace_.kind) {
      case Kind::kContinuous:
        return pacer_.NextDue();
      case Kind::kLumps:
        return std::max(next_, PeriodAfter(pacer_.NextDue() - Clock::duration(1)));
      case Kind::kBursts:
        return sentInPeriod_ >= pace_.burstBytes ? next_ + pace_.period : pacer_.NextDue();
      case Kind::kSingle:
        return next_;
    }
    return pacer_.NextDue();
  }

 private:
  // The first period boundary after `t`, counted from the origin.
  Clock::time_point PeriodAfter(Clock::time_point t) const {
    const Clock::duration period = pace_.period;
    return origin_ + ((t - origin_) / period + 1) * period;
  }

  RhythmSpec pace_;
  Pacer pacer_;
  Clock::time_point origin_{};
  Clock::time_point next_{};       // lumps: the next hand-over; bursts: this burst's start; single: the next byte
  std::int64_t sentInPeriod_ = 0;  // bursts: bytes of this burst sent
};

}  // namespace boxsim
