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

// The local calendar time of `seconds` in the system's time zone.
inline std::tm LocalCalendar(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm out{};
#ifdef _WIN32
  localtime_s(&out, &t);
#else
  localtime_r(&t, &out);
#endif
  return out;
}

// The UTC calendar time of `seconds`.
inline std::tm UtcCalendar(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm out{};
#ifdef _WIN32
  gmtime_s(&out, &t);
#else
  gmtime_r(&t, &out);
#endif
  return out;
}

// Seconds since 1 January 1970 of `calendar` read as UTC (what timegm gives, which Windows
// lacks); only its date and time of day count.
inline std::int64_t UtcSecondsOf(const std::tm& calendar) {
  // Days from the civil date, counting years from March so that a leap day ends its year.
  const std::int64_t month = calendar.tm_mon + 1;
  const std::int64_t year = calendar.tm_year + 1900 - (month <= 2 ? 1 : 0);
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + calendar.tm_mday - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + calendar.tm_hour * 3600 + calendar.tm_min * 60 + calendar.tm_sec;
}

// The system clock and time zone.
class SystemClock final : public Clock {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::tm LocalTime(std::int64_t seconds) override { return LocalCalendar(seconds); }
};

}  // namespace platform
