// The gauge screen: the grid's glyph tiles copied from the glyph strip over the background.
#pragma once

#include "decode/screen_grid.h"
#include "platform/bitmap.h"

namespace display {

// The background, and the glyph strip of 66 tiles side by side.
inline constexpr int kBackgroundWidth = 240;
inline constexpr int kBackgroundHeight = 286;
inline constexpr int kTileWidth = decode::kGlyphWidth;
inline constexpr int kTileHeight = 25;
inline constexpr int kStripWidth = 66 * kTileWidth;

// What the last paint left on the canvas: the glyph strip and the grid it painted the cells
// from. No strip: the cells show something else (nothing painted yet, or the background).
struct PaintedScreen {
  platform::BitmapHandle glyphs;
  decode::Grid grid{};
};

// Paints the background first when `withBackground`, then the cells of `grid`, row by row,
// left to right: every cell after the background or with another strip, otherwise only the
// cells whose glyph differs from what `painted` says the canvas shows, so that a block that
// changes a few cells costs a few copies. A missing bitmap is not painted: the screen keeps
// what it shows there. `painted` is then what the canvas shows.
void PaintScreen(platform::Canvas& canvas, const platform::BitmapHandle& background,
                 const platform::BitmapHandle& glyphs, const decode::Grid& grid, bool withBackground,
                 PaintedScreen& painted);

}  // namespace display
