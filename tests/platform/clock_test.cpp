// Calendar times read as UTC, as the export and the log reader count them on every system.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(UtcSecondsOf, CountsDaysAcrossLeapYearsAndCenturies) {
  struct Case {
    int year, month, day, hour, minute, second;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {1970, 1, 1, 0, 0, 0, 0},           {1969, 12, 31, 23, 59, 59, -1},
      {2000, 2, 29, 12, 0, 0, 951825600},  // a leap day of a century divisible by 400
      {2000, 3, 1, 0, 0, 0, 951868800},   {2007, 3, 15, 8, 30, 5, 1173947405},  // the still box's clock
      {2100, 3, 1, 0, 0, 0, 4107542400},                                        // 2100 has no 29 February
      {2040, 1, 1, 0, 0, 0, 2208988800},                                        // past 32-bit seconds
  };
  for (const Case& c : cases) {
    std::tm calendar{};
    calendar.tm_year = c.year - 1900;
    calendar.tm_mon = c.month - 1;
    calendar.tm_mday = c.day;
    calendar.tm_hour = c.hour;
    calendar.tm_min = c.minute;
    calendar.tm_sec = c.second;
    EXPECT_EQ(platform::UtcSecondsOf(calendar), c.seconds) << c.year << "-" << c.month << "-" << c.day;
    // And back, where the system's conversion reaches (Windows' stops at 1970).
    if (c.seconds < 0) continue;
    const std::tm back = platform::UtcCalendar(c.seconds);
    EXPECT_EQ(std::vector({back.tm_year, back.tm_mon, back.tm_mday, back.tm_hour, back.tm_min, back.tm_sec}),
              std::vector({calendar.tm_year, calendar.tm_mon, calendar.tm_mday, calendar.tm_hour, calendar.tm_min,
                           calendar.tm_sec}));
  }
}

}  // namespace
