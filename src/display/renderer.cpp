#include "display/renderer.h"

namespace display {

void PaintScreen(platform::Canvas& canvas, const platform::BitmapHandle& background,
                 const platform::BitmapHandle& glyphs, const decode::Grid& grid, bool withBackground) {
  if (withBackground && background) canvas.Copy(0, 0, *background, 0, 0, kBackgroundWidth, kBackgroundHeight);
  // Without a glyph strip the cells keep what they show.
  if (!glyphs) return;
  for (int r = 0; r < decode::kGridRows; ++r) {
    for (int c = 0; c < decode::kGridCells; ++c) {
      canvas.Copy(10 + kTileWidth * c, 5 + 30 * r, *glyphs, grid[r][c], 0, kTileWidth, kTileHeight);
    }
  }
}

}  // namespace display
