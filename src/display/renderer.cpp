/*
 * Paints the glyph cells over the background and skips those the canvas already shows, which it
 * tells from the strip and grid recorded by the last paint.
 */
#include "display/renderer.h"

#include <algorithm>

namespace display {

void PaintScreen(platform::Canvas& canvas, const platform::BitmapHandle& background,
                 const platform::BitmapHandle& glyphs, const decode::Grid& grid, bool withBackground,
                 PaintedScreen& painted) {
  const bool backgroundPainted = withBackground && background;
  if (backgroundPainted) canvas.Copy(0, 0, *background, 0, 0, kBackgroundWidth, kBackgroundHeight);
  // Without a glyph strip the cells keep what they show.
  if (!glyphs) {
    // The background has covered the cells; with no strip recorded, the next paint that has one
    // draws every cell.
    if (backgroundPainted) painted.glyphs.reset();
    return;
  }
  const bool everyCell = withBackground || painted.glyphs != glyphs;
  for (int r = 0; r < decode::kGridRows; ++r) {
    for (int c = 0; c < decode::kGridCells; ++c) {
      if (!everyCell && grid[r][c] == painted.grid[r][c]) continue;
      // The cell's value is the source x in the strip; row 2, column 3 lands at x 70, y 65.
      canvas.Copy(10 + kTileWidth * c, 5 + 30 * r, *glyphs, grid[r][c], 0, kTileWidth, kTileHeight);
    }
  }
  painted.glyphs = glyphs;
  std::copy_n(&grid[0][0], decode::kGridRows * decode::kGridCells, &painted.grid[0][0]);
}

}  // namespace display
