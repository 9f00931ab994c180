// The byte rate of a serial line: how many bytes may have left by now, one every 10 bit
// times (start bit, 8 data bits, stop bit).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace boxsim {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  int rate() const { return rate_; }
  // Starts counting anew at `rate` bit/s (0: the line sends nothing).
  void Restart(int rate, Clock::time_point now) {
    rate_ = rate;
    origin_ = now;
    sent_ = 0;
  }
  // Bytes due now that have not been sent. After a stall of more than a second the line
  // starts afresh rather than sending the backlog in one burst.
  std::int64_t Due(Clock::time_point now) {
    if (rate_ <= 0) return 0;
    std::int64_t due = BytesBy(now) - sent_;
    if (due > rate_ / 10) {
      Restart(rate_, now);
      due = 1;
    }
    return due;
  }
  void Sent(std::int64_t count) { sent_ += count; }
  // When the next byte is due.
  Clock::time_point NextDue() const {
    return origin_ + std::chrono::microseconds((sent_ + 1) * 10'000'000 / std::max(rate_, 1));
  }

 private:
  std::int64_t BytesBy(Clock::time_point now) const {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - origin_).count();
    return micros * rate_ / 10'000'000;
  }

  int rate_ = 0;
  Clock::time_point origin_{};
  std::int64_t sent_ = 0;
};

}  // namespace boxsim
