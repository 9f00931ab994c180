// Wall-clock time in whole seconds, as the capture log and its trigger use it.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1 January 1970, UTC.
  virtual std::int64_t Now() = 0;
  // The local calendar time of `seconds`.
  virtual std::tm LocalTime(std::int64_t seconds) = 0;
};

// The system clock and time zone.
class SystemClock final : public Clock {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::tm LocalTime(std::int64_t seconds) override {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
#ifdef _WIN32
    localtime_s(&out, &t);
#else
    localtime_r(&t, &out);
#endif
    return out;
  }
};

}  // namespace platform
