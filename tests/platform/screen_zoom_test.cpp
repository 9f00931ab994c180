// The whole zoom the gauge screen is shown at, the same for every window system.
#include "platform/screen_zoom.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomToFit, TheLargestWholeZoomThatFitsBothWays) {
  const struct {
    int width, height, zoom;
  } cases[] = {
      {240, 286, 1},  {479, 571, 1},  {480, 572, 2}, {480, 571, 1}, {1000, 572, 2},
      {480, 2000, 2}, {960, 1144, 4}, {100, 100, 1}, {0, 0, 1},     {-5, 300, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ZoomToFit(c.width, c.height), c.zoom) << c.width << " x " << c.height;
  }
}

}  // namespace
