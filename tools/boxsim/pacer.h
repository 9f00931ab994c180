// The byte rate of a serial line: how many bytes may have left by now, one every 10 bit
// times (start bit, 8 data bits, stop bit), and when the next one is due, to the
// nanosecond. A byte is due when its stop bit has gone.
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
    const std::int64_t due = BytesBy(now - origin_) - sent_;
    if (due <= rate_ / kBitsPerByte) return due;
    Restart(rate_, now);
    return 0;
  }
  void Sent(std::int64_t count) { sent_ += count; }
  // When the next byte is due.
  Clock::time_point NextDue() const { return origin_ + TimeOf(sent_ + 1); }

 private:
  using Nanoseconds = std::chrono::nanoseconds;
  static constexpr std::int64_t kBitsPerByte = 10;
  static constexpr std::int64_t kPerSecond = 1'000'000'000;

  // Bytes whole on the line `elapsed` after the origin. Whole seconds and the rest apart,
  // so that a line running for days does not overflow.
  std::int64_t BytesBy(Clock::duration elapsed) const {
    const std::int64_t nanoseconds = std::chrono::duration_cast<Nanoseconds>(elapsed).count();
    const std::int64_t bits = nanoseconds / kPerSecond * rate_ + nanoseconds % kPerSecond * rate_ / kPerSecond;
    return bits / kBitsPerByte;
  }
  // The first moment after the origin by which `bytes` are whole on the line: BytesBy
  // counts them there, never a nanosecond later.
  Clock::duration TimeOf(std::int64_t bytes) const {
    const std::int64_t rate = std::max(rate_, 1);
    const std::int64_t bits = bytes * kBitsPerByte;
    return Nanoseconds(bits / rate * kPerSecond + (bits % rate * kPerSecond + rate - 1) / rate);
  }

  int rate_ = 0;
  Clock::time_point origin_{};
  std::int64_t sent_ = 0;
};

}  // namespace boxsim
