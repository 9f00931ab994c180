// kelvane-gridshot: reads Kelvane's gauge screen from a screenshot (PNG or PPM) of the
// screen or of a window, for tests that see the program only through the display.
// Prints "THEME zoom Z at X,Y" and the nine rows, "_" for a blank cell and "?" for a cell
// that shows no glyph. Exit status 1 when no picture is found, 2 for a file it cannot read.
#include <cstdio>

#include "screenshot_grid.h"
#include "support/grid_text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvane-gridshot SCREENSHOT.png|.ppm\n");
    return 2;
  }
  const platform::BitmapHandle shot = gridshot::LoadScreenshot(argv[1]);
  if (!shot) {
    std::fprintf(stderr, "kelvane-gridshot: %s is not a PNG or PPM picture\n", argv[1]);
    return 2;
  }
  const std::optional<gridshot::ScreenRead> read = gridshot::ReadScreen(*shot);
  if (!read) {
    std::fprintf(stderr, "kelvane-gridshot: no Kelvane screen in %s (%d x %d)\n", argv[1], shot->width(),
                 shot->height());
    return 1;
  }
  std::printf("%s zoom %d at %d,%d\n", gridshot::ThemeName(read->theme), read->zoom, read->left, read->top);
  for (int row = 0; row < decode::kGridRows; ++row) std::printf("%s\n", test::RowText(read->grid, row).c_str());
  return 0;
}
