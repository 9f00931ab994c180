// Kelvane's gauge screen read back from a screenshot: where the picture lies, at what zoom,
// in which theme, and the glyph of every cell, found by matching the program's own artwork.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "decode/screen_grid.h"
#include "platform/bitmap.h"

namespace gridshot {

enum class Theme { kDay, kNight };

// A cell whose pixels match no glyph of the theme's strip.
inline constexpr std::int32_t kUnreadCell = -1;

struct ScreenRead {
  int left = 0;  // the picture's top-left pixel in the screenshot
  int top = 0;
  int zoom = 1;  // screenshot pixels per picture pixel, across and down
  Theme theme = Theme::kDay;
  decode::Grid grid{};  // glyph offsets as the renderer paints them, or kUnreadCell
};

// Finds the picture: the theme's background, scaled by a whole zoom, pixel for pixel around
// the cells. Nothing when the screenshot holds no whole picture.
std::optional<ScreenRead> ReadScreen(const platform::Bitmap& screenshot);

// A PNG or a binary PPM (P6) as an opaque bitmap; null for anything else.
platform::BitmapHandle LoadScreenshot(const std::string& path);

const char* ThemeName(Theme theme);

}  // namespace gridshot
