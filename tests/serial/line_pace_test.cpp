#include "serial/line_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using serial::LinePace;
using Duration = LinePace::Duration;

struct Wait {
  std::size_t arrived;
  Duration elapsed;
  bool watched;
};

// The pace at 4800 baud (480 bytes a second) after `waits`.
LinePace PaceAfter(const std::vector<Wait>& waits) {
  LinePace pace(4800);
  for (const Wait& w : waits) pace.Took(w.arrived, w.elapsed, w.watched);
  return pace;
}

TEST(LinePaceTest, RestsAsLongAsTheMissingBytesCannotHaveComeWithinItsBounds) {
  const Wait firstArrival{1, 300ms, true};
  const Wait keptPace{20, 40ms, false};  // 480 bytes a second, seen long enough to be trusted
  // Rests that each brought what the pace says: a line that brings its bytes one by one
  // cannot finish a block sooner, nor can an adapter that holds none back hand it over sooner.
  const std::vector<Wait> even = {firstArrival, keptPace, {2, 5ms, false}, {3, 5ms, false}, {2, 5ms, false}};
  const auto withEven = [&](std::vector<Wait> more) {
    std::vector<Wait> waits = even;
    waits.insert(waits.end(), more.begin(), more.end());
    return waits;
  };
  const Duration keptRest = std::chrono::microseconds(583333) - 16ms + 5ms;
  struct Case {
    const char* what;
    std::vector<Wait> waits;
    std::size_t missing;
    Duration rest;
  };
  for (const Case& c : {
           Case{"a line not heard yet is watched", {}, 280, LinePace::kWatch},
           Case{"a line that has gone quiet is watched",
                {firstArrival, keptPace, {0, 5ms, false}},
                280,
                LinePace::kWatch},
           Case{"a line just back rests briefly: its pace is not known", {firstArrival}, 280, 5ms},
           Case{"so does a line heard at once", {{1, 1ms, true}}, 280, 5ms},
           // 280 bytes take 583 ms; a USB adapter may hold 16 ms of them, and the block may be
           // a short rest late.
           Case{"a line that keeps its pace rests until a short rest after the block could first end",
                {firstArrival, keptPace},
                280,
                std::chrono::duration_cast<Duration>(std::chrono::microseconds(583333) - 16ms + 5ms)},
           Case{"a line back after a pause rests briefly again",
                {firstArrival, keptPace, {0, 5ms, false}, {1, 40ms, true}},
                280,
                5ms},
           Case{"a gap of a USB packet is no pause",
                {firstArrival, keptPace, {0, 5ms, false}, {8, 11ms, true}},
                280,
                std::chrono::microseconds(583333) - 16ms + 5ms},
           // 100 bytes take 208 ms; a USB adapter may hold 16 ms of them.
           Case{"the long rest ends a short rest after the block could first end",
                {firstArrival, keptPace},
                50,
                std::chrono::duration_cast<Duration>(std::chrono::microseconds(104167) - 16ms + 5ms)},
           // 10 bytes take 20.8 ms: the block could end in 4.8 ms.
           Case{"just before the last stretch, too", {firstArrival, keptPace}, 10, std::chrono::microseconds(9833)},
           Case{"a line not trusted rests briefly there", {firstArrival}, 10, 5ms},
           Case{"near the end, rests are short", {firstArrival, keptPace}, 7, 5ms},
           Case{"for the last byte, the rest is its time on the line",
                {firstArrival, keptPace},
                1,
                std::chrono::microseconds(2083)},
           Case{"no rest is shorter than a millisecond", {firstArrival, {1000, 10ms, false}, keptPace}, 1, 1ms},
           // 10 bytes in 5 ms come from 19200 baud, but fit 4800 baud's pace with a USB packet held.
           Case{"one short rest is not enough to trust the line", {firstArrival, {10, 5ms, false}}, 280, 5ms},
           // 21 bytes in 10 ms: 2100 bytes a second; 280 of them take 133 ms.
           Case{"a sender four times the pace is seen before the line is trusted, and followed",
                std::vector<Wait>{firstArrival,
                                  {10, 5ms, false},
                                  {10, 5ms, false},
                                  {10, 5ms, false},
                                  {10, 5ms, false},
                                  {10, 5ms, false},
                                  {10, 5ms, false},
                                  {10, 5ms, false}},
                280, std::chrono::microseconds(133333) - 16ms + 5ms},
           Case{"16 ms lumps, each after a rest that brought nothing, keep the pace",
                {firstArrival, {0, 5ms, false}, {8, 11ms, true}, {0, 5ms, false}, {8, 11ms, true}},
                280,
                std::chrono::microseconds(583333) - 16ms + 5ms},
           // 200 bytes in 10 ms: 20000 bytes a second, far above 4800 baud's.
           Case{"a faster sender sets the pace and rests stay short", {firstArrival, {200, 10ms, false}}, 280, 5ms},
           Case{"at a faster sender's pace the block is due sooner",
                {firstArrival, {199, 10ms, false}, {100, 10ms, false}, {240, 12ms, false}},
                700,
                std::chrono::duration_cast<Duration>(35ms - 16ms + 5ms)},
           Case{"rests that each brought what the pace says: one rest, to 2 ms past the block's end",
                even,
                280,
                std::chrono::microseconds(583333) + 2ms},
           Case{"near the end as well", even, 1, std::chrono::microseconds(2083) + 2ms},
           Case{"three even rests are not yet enough", {even.begin(), even.end() - 1}, 280, keptRest},
           Case{"a rest that brought nothing ends the trust", withEven({{0, 5ms, false}, {3, 1ms, true}}), 280, keptRest},
           Case{"so does a USB packet's worth in a short rest", withEven({{8, 5ms, false}}), 280, keptRest},
           Case{"a block's rest that brought a USB packet's worth too few does too",
                withEven({{272, std::chrono::microseconds(583333), false}}),
                280,
                keptRest},
           Case{"after a pause the line earns it again",
                withEven({{0, 5ms, false}, {1, 40ms, true}, {20, 40ms, false}, {2, 5ms, false}}),
                280,
                keptRest},
       }) {
    const LinePace pace = PaceAfter(c.waits);
    const double restUs = std::chrono::duration<double, std::micro>(pace.NextRest(c.missing)).count();
    const double expectedUs = std::chrono::duration<double, std::micro>(c.rest).count();
    EXPECT_NEAR(restUs, expectedUs, 1.0) << c.what;
  }
}

TEST(LinePaceTest, AUsbPacketsWorthMoreThanThePaceIsStillThePace) {
  // 16 ms lumps of a 4800-baud line: 7 bytes at once, a rest after each that brings none.
  const LinePace pace = PaceAfter(
      {{1, 300ms, true}, {7, 1ms, false}, {0, 15ms, false}, {7, 1ms, true}, {0, 15ms, false}, {7, 1ms, true}});
  EXPECT_DOUBLE_EQ(pace.bytesPerSecond(), 480.0);
  const double restMs = std::chrono::duration<double, std::milli>(pace.NextRest(280)).count();
  EXPECT_NEAR(restMs, 583.333 - 16 + 5, 0.001);
}

}  // namespace
