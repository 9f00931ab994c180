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

// Paints the background first when `withBackground`, then every cell of `grid`. A missing
// bitmap is not painted: the screen keeps what it shows there.
void PaintScreen(platform::Canvas& canvas, const platform::BitmapHandle& background,
                 const platform::BitmapHandle& glyphs, const decode::Grid& grid, bool withBackground);

}  // namespace display
