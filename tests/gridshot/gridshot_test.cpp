// The screenshot reader on pictures the real renderer paints, scaled and framed as a window
// on a display shows them.
#include <gtest/gtest.h>

#include <fstream>

#include "display/pages_themes.h"
#include "display/renderer.h"
#include "screenshot_grid.h"
#include "support/grid_text.h"
#include "support/temp_dir.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

constexpr std::uint32_t kDesktop = 0xFF3C6E8Cu;  // what lies around the window

// Holds a grid by value, so a test can copy it and change one cell.
struct Cells {
  decode::Grid grid{};
};

// Every glyph the decoder writes, cell by cell, again from the start when the row runs out.
Cells EveryGlyph() {
  const std::string characters = " 0123456789.-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  Cells cells;
  decode::Grid& grid = cells.grid;
  for (int k = 0; k < decode::kGridRows * decode::kGridCells; ++k) {
    const std::string character(1, characters[static_cast<std::size_t>(k) % characters.size()]);
    // A cell stores the glyph's code times the glyph width, not the bare code.
    grid[k / decode::kGridCells][k % decode::kGridCells] = decode::GlyphCode(character) * decode::kGlyphWidth;
  }
  return cells;
}

// The frame buffer as the window's renderer leaves it for `grid` in `theme`.
platform::Bitmap Painted(const display::Theme& theme, const decode::Grid& grid) {
  platform::ResourceBitmapSource artwork;
  platform::Bitmap screen(display::kBackgroundWidth, display::kBackgroundHeight);
  platform::BitmapCanvas canvas(screen);
  display::PaintedScreen painted;
  display::PaintScreen(canvas, artwork.LoadResource(theme.backgroundId), artwork.LoadResource(theme.glyphsId), grid,
                       true, painted);
  return screen;
}

// A screenshot of `width` x `height` with `picture` at (left, top), each pixel `zoom` x `zoom`.
platform::Bitmap Framed(const platform::Bitmap& picture, int zoom, int left, int top, int width, int height) {
  platform::Bitmap shot(width, height, kDesktop);
  // Walks the zoomed picture and divides back: at zoom 3, x from 0 to 2 reads picture column 0.
  // Pixels that fall outside the shot are dropped, which is how a cut-off window is made.
  for (int y = 0; y < picture.height() * zoom; ++y) {
    for (int x = 0; x < picture.width() * zoom; ++x) {
      if (left + x >= 0 && left + x < width && top + y >= 0 && top + y < height) {
        shot.setPixel(left + x, top + y, picture.pixel(x / zoom, y / zoom));
      }
    }
  }
  return shot;
}

// Grids are compared as text, so a failure prints readable rows, with '?' for an unread cell.
std::string GridText(const decode::Grid& grid) {
  std::string text;
  for (int row = 0; row < decode::kGridRows; ++row) text += test::RowText(grid, row) + "\n";
  return text;
}

TEST(GridshotTest, ReadsEveryGlyphAtEveryZoomInBothThemes) {
  const Cells every = EveryGlyph();
  const decode::Grid& grid = every.grid;
  const struct {
    const display::Theme& theme;
    gridshot::Theme read;
  } themes[] = {{display::kDayTheme, gridshot::Theme::kDay}, {display::kNightTheme, gridshot::Theme::kNight}};
  for (const auto& t : themes) {
    const platform::Bitmap picture = Painted(t.theme, grid);
    for (int zoom = 1; zoom <= 4; ++zoom) {
      // At zoom 1 the picture covers columns 38 to 277 of 301, with desktop on every side. From
      // zoom 2 on neither left nor top is a multiple of the zoom, so the reader has to find an
      // unaligned window.
      const platform::Bitmap shot = Framed(picture, zoom, 37 + zoom, 23, 240 * zoom + 61, 286 * zoom + 45);
      const auto read = gridshot::ReadScreen(shot);
      ASSERT_TRUE(read) << "zoom " << zoom;
      EXPECT_EQ(read->zoom, zoom);
      EXPECT_EQ(read->left, 37 + zoom);
      EXPECT_EQ(read->top, 23);
      EXPECT_EQ(read->theme, t.read);
      EXPECT_EQ(GridText(read->grid), GridText(grid)) << "zoom " << zoom;
    }
  }
}

TEST(GridshotTest, AnotherGlyphReadsAsThatGlyphAndADamagedCellAsNone) {
  const Cells every = EveryGlyph();
  const decode::Grid& grid = every.grid;
  Cells changed = every;
  decode::Grid& other = changed.grid;
  other[4][6] = decode::GlyphCode("Q") * decode::kGlyphWidth;
  // Unless the cell held another glyph before, the comparisons below would prove nothing.
  ASSERT_NE(other[4][6], grid[4][6]);
  const int zoom = 2;
  platform::Bitmap shot = Framed(Painted(display::kDayTheme, other), zoom, 5, 9, 600, 640);
  const auto read = gridshot::ReadScreen(shot);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->grid[4][6], other[4][6]);
  EXPECT_NE(GridText(read->grid), GridText(grid));

  // One screenshot pixel of a cell's glyph, inside one picture pixel's square.
  const int x = 5 + (10 + 20 * 2 + 7) * zoom + 1;
  const int y = 9 + (5 + 30 * 1 + 12) * zoom + 1;
  // Flips the lowest bit of red only; the other three pixels of the square keep their colour.
  shot.setPixel(x, y, shot.pixel(x, y) ^ 0x00010000u);
  auto damaged = gridshot::ReadScreen(shot);
  ASSERT_TRUE(damaged);
  EXPECT_EQ(damaged->grid[1][2], gridshot::kUnreadCell);
  EXPECT_EQ(test::RowText(damaged->grid, 1)[2], '?');
  // With the one unread cell put back the rest must match, so the damage reached no neighbour.
  damaged->grid[1][2] = other[1][2];
  EXPECT_EQ(GridText(damaged->grid), GridText(other));
}

TEST(GridshotTest, NoWholePictureIsNoScreen) {
  const platform::Bitmap picture = Painted(display::kNightTheme, EveryGlyph().grid);
  // Each cut case overflows in one direction only: 100 + 240 passes 300 while 10 + 286 fits, and
  // 30 + 572 passes 572 while 480 fits exactly.
  const struct {
    const char* what;
    platform::Bitmap shot;
  } cases[] = {
      {"a desktop only", platform::Bitmap(800, 600, kDesktop)},
      {"cut by the right edge", Framed(picture, 1, 100, 10, 300, 300)},
      {"cut by the bottom edge", Framed(picture, 2, 0, 30, 480, 572)},
  };
  for (const auto& c : cases) EXPECT_FALSE(gridshot::ReadScreen(c.shot)) << c.what;

  // A background pixel away from the cells covered (by a cursor, another window).
  platform::Bitmap covered = Framed(picture, 1, 0, 0, 240, 286);
  // Reading the untouched picture first shows that the one pixel changed next is what makes the
  // reader refuse.
  ASSERT_TRUE(gridshot::ReadScreen(covered));
  // Row 2 lies above the cells, which start at row 5. Damage here refuses the whole screen, where
  // damage in a cell costs that cell alone.
  covered.setPixel(120, 2, 0xFFFFFFFFu);
  EXPECT_FALSE(gridshot::ReadScreen(covered));
}

TEST(GridshotTest, LoadsPngAndPpmScreenshots) {
  test::TempDir dir;
  const platform::Bitmap shot = Framed(Painted(display::kDayTheme, EveryGlyph().grid), 3, 11, 7, 740, 870);
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      // Red, green and blue sit from bit 16 down, so 0xFF3C6E8C is written as 3C 6E 8C and the
      // alpha is dropped.
      for (const int shift : {16, 8, 0}) rgb.push_back(static_cast<std::uint8_t>(shot.pixel(x, y) >> shift));
    }
  }
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir.File("shot.ppm"), std::ios::binary) << "P6\n"
                                                        << shot.width() << " " << shot.height() << "\n255\n"
                                                        << std::string(rgb.begin(), rgb.end());
  ASSERT_NE(stbi_write_png(dir.File("shot.png").c_str(), shot.width(), shot.height(), 3, rgb.data(), shot.width() * 3),
            0);
  for (const char* name : {"shot.ppm", "shot.png"}) {
    const platform::BitmapHandle loaded = gridshot::LoadScreenshot(dir.File(name));
    ASSERT_TRUE(loaded) << name;
    ASSERT_EQ(loaded->width(), shot.width());
    ASSERT_EQ(loaded->height(), shot.height());
    // Compares whole pixels, so the alpha that was not written must come back too.
    EXPECT_TRUE(std::equal(shot.data(), shot.data() + shot.width() * shot.height(), loaded->data())) << name;
    const auto read = gridshot::ReadScreen(*loaded);
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(GridText(read->grid), GridText(EveryGlyph().grid)) << name;
  }
  std::ofstream(dir.File("notes.txt")) << "not a picture\n";
  EXPECT_FALSE(gridshot::LoadScreenshot(dir.File("notes.txt")));
  EXPECT_FALSE(gridshot::LoadScreenshot(dir.File("missing.png")));
}

}  // namespace
