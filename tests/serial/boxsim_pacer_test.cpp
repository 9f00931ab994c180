// kelvane-boxsim's pacing of its line: each byte is due the moment its ten bits have gone,
// so that the box, waking then, finds exactly that byte to send.
#include <gtest/gtest.h>

#include "../../tools/boxsim/pacer.h"

namespace {

using boxsim::Pacer;
using std::chrono::nanoseconds;

constexpr auto kDay = std::chrono::hours(24);

// At the due time of each next byte exactly one is due, and a nanosecond before it none:
// a wake-up at the due time is never early (no busy loop) nor late.
void ExpectEachByteDueAtItsTime(Pacer& pacer, std::int64_t bytes) {
  for (std::int64_t i = 0; i < bytes; ++i) {
    const Pacer::Clock::time_point due = pacer.NextDue();
    ASSERT_EQ(pacer.Due(due - nanoseconds(1)), 0) << "byte " << i;
    ASSERT_EQ(pacer.Due(due), 1) << "byte " << i;
    pacer.Sent(1);
  }
}

TEST(BoxsimPacerTest, EachByteIsDueTenBitTimesAfterTheLast) {
  const Pacer::Clock::time_point start{kDay};
  for (const int rate : {300, 4800, 57600, 115200, 12345}) {
    SCOPED_TRACE(rate);
    Pacer pacer;
    pacer.Restart(rate, start);
    ExpectEachByteDueAtItsTime(pacer, 3000);
    // Ten bits a byte, to the nanosecond, whatever the rounding of each byte's time.
    EXPECT_EQ(pacer.NextDue() - start, nanoseconds((3001LL * 10 * 1'000'000'000 + rate - 1) / rate));
  }
}

TEST(BoxsimPacerTest, ALineSendingForDaysKeepsItsPace) {
  constexpr int kRate = 115200;
  const Pacer::Clock::time_point start{kDay};
  Pacer pacer;
  pacer.Restart(kRate, start);
  const std::int64_t tenDays = kRate / 10 * std::chrono::duration_cast<std::chrono::seconds>(10 * kDay).count();
  pacer.Sent(tenDays - 1);
  EXPECT_EQ(pacer.NextDue(), start + 10 * kDay);
  ExpectEachByteDueAtItsTime(pacer, 100);
}

TEST(BoxsimPacerTest, AfterAStallOfMoreThanASecondTheLineStartsAfresh) {
  constexpr int kRate = 4800;
  const Pacer::Clock::time_point start{kDay};
  Pacer pacer;
  pacer.Restart(kRate, start);
  EXPECT_EQ(pacer.Due(start + std::chrono::milliseconds(900)), 432) << "a backlog within a second is sent";
  const auto late = start + std::chrono::seconds(2);
  EXPECT_EQ(pacer.Due(late), 0) << "no burst";
  EXPECT_EQ(pacer.NextDue(), late + nanoseconds((10 * 1'000'000'000LL + kRate - 1) / kRate));
}

}  // namespace
