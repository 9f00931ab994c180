// kelvane-boxsim's pacing of its line: each byte is due the moment its ten bits have gone,
// so that the box, waking then, finds exactly that byte to send.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "../../tools/boxsim/rhythm.h"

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

namespace rhythm {

using boxsim::ParseRhythm;
using boxsim::Rhythm;
using boxsim::RhythmSpec;
using Kind = RhythmSpec::Kind;
using std::chrono::milliseconds;

TEST(BoxsimRhythmTest, ReadsTheRhythmsItKnowsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<RhythmSpec> expected;
  };
  for (const Case& c : {
           Case{"continuous", RhythmSpec{}},
           Case{"lumps:16", RhythmSpec{Kind::kLumps, milliseconds(16), 0}},
           Case{"bursts:1000/1000", RhythmSpec{Kind::kBursts, milliseconds(1000), 1000}},
           Case{"single:5", RhythmSpec{Kind::kSingle, milliseconds(5), 0}},
           Case{"lumps:0", std::nullopt},
           Case{"lumps:", std::nullopt},
           Case{"lumps:-3", std::nullopt},
           Case{"lumps:16ms", std::nullopt},
           Case{"bursts:1000", std::nullopt},
           Case{"bursts:/1000", std::nullopt},
           Case{"single", std::nullopt},
           Case{"waves:10", std::nullopt},
           Case{"lumps:99999999999", std::nullopt},
       }) {
    EXPECT_EQ(ParseRhythm(c.text), c.expected) << c.text;
  }
}

// The writes a sender that sleeps until each NextDue makes over `length`: when, and how many
// bytes each.
std::vector<std::pair<Pacer::Clock::duration, std::int64_t>> Writes(const RhythmSpec& pace, int rate,
                                                                    Pacer::Clock::duration length) {
  const Pacer::Clock::time_point start{kDay};
  Rhythm pacer;
  pacer.Restart(rate, pace, start);
  std::vector<std::pair<Pacer::Clock::duration, std::int64_t>> writes;
  for (auto now = start; now < start + length; now = pacer.NextDue()) {
    EXPECT_GT(pacer.NextDue(), now - nanoseconds(1)) << "a due time in the past: the sender would spin";
    const std::int64_t due = pacer.Due(now);
    if (due == 0) continue;
    writes.emplace_back(now - start, due);
    pacer.Sent(due);
  }
  return writes;
}

TEST(BoxsimRhythmTest, LumpsHandOnWhatTheLineCarriedAtEachPeriod) {
  const auto writes = Writes({Kind::kLumps, milliseconds(16), 0}, 115200, milliseconds(1000));
  ASSERT_EQ(writes.size(), 62u);
  std::int64_t total = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].first, milliseconds(16) * static_cast<int>(i + 1));
    total += writes[i].second;
  }
  EXPECT_EQ(total, 11520 * 992 / 1000);
}

TEST(BoxsimRhythmTest, BurstsSendTheirBytesAtTheLinesPaceAndThenPause) {
  const auto writes = Writes({Kind::kBursts, milliseconds(1000), 1000}, 115200, milliseconds(3000));
  ASSERT_EQ(writes.size(), 3000u) << "one byte a write, each at its time";
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const auto burst = static_cast<int>(i / 1000);
    const auto inBurst = static_cast<std::int64_t>(i % 1000);
    ASSERT_EQ(writes[i].second, 1);
    // Byte n of a burst is whole on the line n byte times after the burst's start.
    EXPECT_EQ(writes[i].first,
              milliseconds(1000) * burst + nanoseconds(((inBurst + 1) * 10 * 1'000'000'000LL + 115199) / 115200))
        << "byte " << i;
  }
}

TEST(BoxsimRhythmTest, SingleBytesComeOneAPeriodApart) {
  const auto writes = Writes({Kind::kSingle, milliseconds(5), 0}, 4800, milliseconds(100));
  ASSERT_EQ(writes.size(), 20u);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i],
              std::make_pair(Pacer::Clock::duration(milliseconds(5) * static_cast<int>(i)), std::int64_t{1}));
  }
}

TEST(BoxsimRhythmTest, ContinuousIsTheLinesOwnPace) {
  const auto writes = Writes({}, 4800, milliseconds(101));
  ASSERT_EQ(writes.size(), 48u);
  for (const auto& [when, count] : writes) EXPECT_EQ(count, 1);
}

}  // namespace rhythm
