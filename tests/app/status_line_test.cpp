#include "app/status_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StatusLineTest, BlocksASecondAreThoseOfTheLastWholeSecond) {
  struct Step {
    std::vector<std::int64_t> blocksAt;
    std::int64_t now;
    int perSecond;
  };
  const Step steps[] = {
      {{}, 100, 0},               // nothing yet
      {{100, 100, 100}, 100, 0},  // the first second is not over
      {{}, 101, 3},               // it is now
      {{101, 101}, 101, 3},       // the second running counts once it is over
      {{}, 102, 2},
      {{}, 103, 0},  // a quiet second
      {{105}, 106, 1},
      {{106, 106, 106, 106}, 107, 4},
      {{110}, 110, 0},  // after a gap the second before counts nothing
  };
  app::BlockRate rate;
  for (const Step& step : steps) {
    for (const std::int64_t at : step.blocksAt) rate.Take(at);
    EXPECT_EQ(rate.PerSecond(step.now), step.perSecond) << "at " << step.now;
  }
}

TEST(StatusLineTest, TheLineSaysPortDeviceRateStateRateOfBlocksBoxStatusAndTheWarning) {
  struct Case {
    app::LineState state;
    std::string text;
  };
  const Case cases[] = {
      {{"COM8:", "/dev/ttyUSB0", 9600, false, false, 0, 0, "", false}, "COM8: /dev/ttyUSB0 | 9600 baud | disconnected"},
      // Disconnected, nothing of a line that is gone shows.
      {{"COM8:", "/dev/ttyUSB0", 9600, false, false, 0, 7, "PAGE 1", true},
       "COM8: /dev/ttyUSB0 | 9600 baud | disconnected"},
      {{"COM8:", "", 4800, false, false, 0, 0, "", false}, "COM8: | 4800 baud | disconnected"},
      {{"COM8:", "/dev/ttyUSB0", 9600, true, false, 0, 4, "", false},
       "COM8: /dev/ttyUSB0 | 9600 baud | connected | 4 blocks/s"},
      {{"COM8:", "/dev/ttyUSB0", 9600, true, false, 0, 4, "PAGE 2", false},
       "COM8: /dev/ttyUSB0 | 9600 baud | connected | 4 blocks/s | PAGE 2"},
      {{"COM1:", "/dev/ttyS0", 19200, true, true, 12, 8, "SET 1", false},
       "COM1: /dev/ttyS0 | 19200 baud | recording, 12 records | 8 blocks/s | SET 1"},
      {{"COM8:", "/dev/ttyUSB0", 2400, true, false, 0, 1, "", true},
       "COM8: /dev/ttyUSB0 | 2400 baud | connected | 1 blocks/s | No sentences recognised: check the baud rate"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::StatusBarText(c.state), c.text);
}

}  // namespace
