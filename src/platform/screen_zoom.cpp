/*
 * Both zooms take the tighter of the two axes, so the whole picture fits, and never drop below 1.
 */
#include "platform/screen_zoom.h"

#include <algorithm>
#include <cmath>

namespace platform {

int ZoomForScreen(int width, int height, double devicePixelRatio) {
  // 1920 x 1080 at ratio 1 leaves 1536 x 864: 6.4 and 3.02 give zoom 3.
  const double usableWidth = width * devicePixelRatio * 0.8;
  const double usableHeight = height * devicePixelRatio * 0.8;
  const int zoom =
      static_cast<int>(std::min(std::floor(usableWidth / kScreenWidth), std::floor(usableHeight / kScreenHeight)));
  return std::max(zoom, 1);
}

int ZoomToFit(int width, int height) {
  return std::max(std::min(width / kScreenWidth, height / kScreenHeight), 1);
}

}  // namespace platform
