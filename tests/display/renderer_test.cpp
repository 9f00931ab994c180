/*
 * Checks the painting of the grid and the artwork it draws from. The renderer tests fill a grid
 * with pixel offsets into the glyph strip, paint it into a bitmap in memory and compare cells with
 * the strip and the rest with the background. The fixture keeps one record of what was painted
 * across its paints, which is what lets a later paint skip unchanged cells. The artwork tests load
 * each theme's bitmaps on their own and check sizes, grey levels and the tiles of the strip.
 */
#include "display/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "decode/screen_grid.h"
#include "platform/bitmap.h"
#include "resources.h"

namespace {

constexpr std::uint32_t kMarker = 0xFFFF00FFu;  // a colour no artwork uses

// Cells are 20 x 25 pixels, eleven side by side from x = 10 and nine rows 30 apart from y = 5,
// which leaves gaps of five lines: y = 29 is in row 0, y = 30 is not. The test for y < 5 must come
// first, since division rounds towards zero and y = 0 would otherwise count as row 0.
bool InCell(int x, int y) {
  if (x < 10 || x >= 230 || y < 5) return false;
  const int row = (y - 5) / 30;
  return row < 9 && (y - 5) % 30 < 25;
}

// The renderer on a 240 x 286 frame buffer with the Day artwork, as the window starts.
class RendererTest : public ::testing::Test {
 protected:
  // A plain function pointer is enough here, so the lambdas passed in cannot capture anything.
  void SetGrid(int (*offset)(int row, int cell)) {
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 11; ++c) grid[r][c] = offset(r, c);
    }
  }
  // The canvas is new for each call, but the screen and the record in `painted` carry over, so the
  // result depends on the paints before it.
  void Paint(bool withBackground) {
    platform::BitmapCanvas canvas(screen);
    display::PaintScreen(canvas, background, glyphs, grid, withBackground, painted);
  }
  // The screen's cell (r, c) shows the strip's tile at `offset`.
  void ExpectTile(int r, int c, int offset) {
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 20; ++x) {
        // The tile is read from the current `glyphs`, so after a change of strip the new one is
        // expected. A failed assertion leaves only this helper, which gives one message per cell
        // while the test goes on.
        ASSERT_EQ(screen.pixel(10 + 20 * c + x, 5 + 30 * r + y), glyphs->pixel(offset + x, y))
            << "cell " << r << "," << c << " pixel " << x << "," << y;
      }
    }
  }

  // The order of the members matters: the two bitmaps are loaded through `artwork`, so it has to
  // be constructed before them.
  platform::ResourceBitmapSource artwork;
  platform::BitmapHandle background = artwork.LoadResource(res::kBmpDayBackground);
  platform::BitmapHandle glyphs = artwork.LoadResource(res::kBmpDayGlyphs);
  decode::Grid grid{};
  display::PaintedScreen painted;
  platform::Bitmap screen{display::kBackgroundWidth, display::kBackgroundHeight};
};

TEST_F(RendererTest, EachCellShowsItsTileOverTheBackground) {
  // The 99 cells run through all 66 tiles of the strip, and the last 33 cells start again from the
  // first tile.
  SetGrid([](int r, int c) { return ((r * 11 + c) % 66) * 20; });
  Paint(true);

  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 11; ++c) ExpectTile(r, c, ((r * 11 + c) % 66) * 20);
  }
  for (int y = 0; y < 286; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (!InCell(x, y)) {
        ASSERT_EQ(screen.pixel(x, y), background->pixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(RendererTest, ACellsOnlyPaintTouchesNothingOutsideTheCells) {
  // The marker stands in for the background, so a single pixel drawn into a margin or a gap
  // between rows is found.
  std::fill_n(screen.data(), 240 * 286, kMarker);
  SetGrid([](int, int c) { return (c + 1) * 20; });
  Paint(false);

  for (int y = 0; y < 286; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (!InCell(x, y)) {
        ASSERT_EQ(screen.pixel(x, y), kMarker) << x << "," << y;
      }
    }
  }
  // Nothing was painted before, so the cells must appear although no full paint came first. Row 4
  // serves as a sample.
  for (int c = 0; c < 11; ++c) ExpectTile(4, c, (c + 1) * 20);
}

// A paint of the cells alone copies those whose glyph changed since the last paint: the
// others keep what they show (here a marker painted over them behind the renderer's back).
// Another glyph strip changes every cell.
TEST_F(RendererTest, ACellsOnlyPaintCopiesTheCellsThatChanged) {
  SetGrid([](int, int) { return 0; });
  Paint(true);
  // Painting over the bitmap directly leaves the renderer's record as it was. It still takes all
  // cells as shown, so only the two altered below may lose the marker.
  std::fill_n(screen.data(), 240 * 286, kMarker);
  grid[3][5] = 280;
  grid[8][10] = 1300;
  Paint(false);
  ExpectTile(3, 5, 280);
  ExpectTile(8, 10, 1300);
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 11; ++c) {
      if ((r == 3 && c == 5) || (r == 8 && c == 10)) continue;
      // One pixel inside the cell is enough, because a copied tile would replace the marker with a
      // colour of the artwork.
      ASSERT_EQ(screen.pixel(10 + 20 * c + 7, 5 + 30 * r + 9), kMarker) << r << "," << c;
    }
  }

  glyphs = artwork.LoadResource(res::kBmpNightGlyphs);
  Paint(false);
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 11; ++c) ExpectTile(r, c, grid[r][c]);
  }
  // The new strip redraws the cells only; the corner keeps the marker because the background was
  // not asked for.
  EXPECT_EQ(screen.pixel(0, 0), kMarker);
}

TEST_F(RendererTest, OffsetsAreTakenAsStored) {
  struct Case {
    int offset;
    const char* glyph;
  };
  // An offset is the tile's left edge in the strip, the glyph number times 20: "A" is 14 * 20 =
  // 280, and the last tile, "z", is 65 * 20 = 1300.
  const Case cases[] = {{0, "blank"}, {20, "0"}, {220, "9"}, {260, "-"}, {280, "A"}, {1300, "z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    SetGrid([](int, int) { return 0; });
    grid[3][5] = c.offset;
    Paint(true);
    ExpectTile(3, 5, c.offset);
  }
}

TEST_F(RendererTest, EveryOffsetOutsideTheStripShowsAnOpaqueBlackCell) {
  // The strip is 1320 pixels wide: a tile at -20 or 1320 lies just outside it.
  const int offsets[] = {INT_MIN, INT_MIN + 1, -1000000, -21, -20, 1320, 1321, 1000000, INT_MAX - 19, INT_MAX};
  for (const int offset : offsets) {
    SCOPED_TRACE(offset);
    SetGrid([](int, int) { return 20; });
    grid[4][5] = offset;
    Paint(true);
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 20; ++x) ASSERT_EQ(screen.pixel(10 + 20 * 5 + x, 5 + 30 * 4 + y), 0xFF000000u);
    }
    // The neighbours must keep their own tile, so the black has to stay within the one cell.
    ExpectTile(4, 4, 20);
    ExpectTile(4, 6, 20);
  }
}

TEST_F(RendererTest, AnOffsetPastTheStripShowsAnOpaqueBlackCell) {
  SetGrid([](int, int) { return 0; });
  // The first and last cells of the grid are used, so black that spills over would reach the
  // margin.
  grid[8][10] = 1320;
  grid[0][0] = -20;
  Paint(true);
  for (const auto& [x0, y0] : {std::pair{10 + 20 * 10, 5 + 30 * 8}, std::pair{10, 5}}) {
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 20; ++x) ASSERT_EQ(screen.pixel(x0 + x, y0 + y), 0xFF000000u);
    }
  }
  EXPECT_EQ(screen.pixel(9, 4), background->pixel(9, 4));
  EXPECT_EQ(screen.pixel(239, 285), background->pixel(239, 285));
}

// --- The artwork -------------------------------------------------------------------

struct Extent {
  // The limits start at the wrong ends so that the first pixel replaces both.
  int minLevel = 255;
  int maxLevel = 0;
  double meanLevel = 0;
};

// Grey levels (the mean of the three channels) over a rectangle.
Extent Levels(const platform::Bitmap& bitmap, int x0, int y0, int w, int h) {
  Extent e;
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const std::uint32_t p = bitmap.pixel(x, y);
      // The alpha byte is left out and the division rounds down: 0x1B1447 gives (27 + 20 + 71) / 3
      // = 39.
      const int level = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
      e.minLevel = std::min(e.minLevel, level);
      e.maxLevel = std::max(e.maxLevel, level);
      sum += level;
    }
  }
  e.meanLevel = sum / (w * h);
  return e;
}

// Each channel has to be within the tolerance by itself, limit included. The top byte is ignored,
// so pixels with and without alpha compare alike.
bool Near(std::uint32_t p, std::uint32_t rgb, int tolerance) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

struct ThemeArt {
  const char* name;
  int background;
  int strip;
  std::uint32_t ground;                       // the tiles' ground
  std::uint32_t ink;                          // the glyphs' colour
  int minLevel, maxLevel, meanLow, meanHigh;  // the background's grey levels
};

class ArtworkTest : public ::testing::TestWithParam<ThemeArt> {};

TEST_P(ArtworkTest, SizesAndColours) {
  const ThemeArt& art = GetParam();
  platform::ResourceBitmapSource source;
  const platform::BitmapHandle background = source.LoadResource(art.background);
  const platform::BitmapHandle strip = source.LoadResource(art.strip);
  // These are assertions that stop the test, because everything below dereferences the bitmaps and
  // reads pixels at fixed positions. The strip's 1320 pixels are 66 tiles of 20.
  ASSERT_NE(background, nullptr);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(background->width(), 240);
  ASSERT_EQ(background->height(), 286);
  ASSERT_EQ(strip->width(), 1320);
  ASSERT_EQ(strip->height(), 25);

  // A textured panel, not a flat fill.
  const Extent panel = Levels(*background, 0, 0, 240, 286);
  EXPECT_GE(panel.minLevel, art.minLevel);
  EXPECT_LE(panel.maxLevel, art.maxLevel);
  EXPECT_GE(panel.meanLevel, art.meanLow);
  EXPECT_LE(panel.meanLevel, art.meanHigh);
  // The limits above would also accept a single flat colour; a spread of at least 12 levels does
  // not.
  EXPECT_GE(panel.maxLevel - panel.minLevel, 12);

  // The blank slots 0 and 12 are the bare ground; every other slot carries ink of the
  // theme's colour, anti-aliased (levels between ground and ink), and no two are alike.
  for (int slot : {0, 12}) {
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 20; ++x) ASSERT_EQ(strip->pixel(slot * 20 + x, y) & 0xFFFFFFu, art.ground);
    }
  }
  for (int slot = 1; slot < 66; ++slot) {
    if (slot == 12) continue;
    SCOPED_TRACE(slot);
    int inked = 0;
    int between = 0;
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 20; ++x) {
        const std::uint32_t p = strip->pixel(slot * 20 + x, y) & 0xFFFFFFu;
        // A pixel within 8 of the ink colour counts as full ink. What is neither that nor exactly
        // the ground is taken as a softened edge.
        if (Near(p, art.ink, 8))
          ++inked;
        else if (p != art.ground)
          ++between;
      }
      // The tile's outer columns stay clear, so neighbouring cells never touch.
      EXPECT_EQ(strip->pixel(slot * 20, y) & 0xFFFFFFu, art.ground);
    }
    EXPECT_GT(inked, 0);
    EXPECT_GT(between, 0);
    // Comparing with lower slots only covers each pair once. The loops end at the first differing
    // pixel, so most pairs cost little.
    for (int other = 1; other < slot; ++other) {
      if (other == 12) continue;
      bool same = true;
      for (int y = 0; y < 25 && same; ++y) {
        for (int x = 0; x < 20 && same; ++x) same = strip->pixel(slot * 20 + x, y) == strip->pixel(other * 20 + x, y);
      }
      EXPECT_FALSE(same) << "slots " << other << " and " << slot;
    }
  }
}

// The numbers after the name are the resource ids of background and strip. The last argument turns
// the theme's name into the test's suffix, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Themes, ArtworkTest,
                         ::testing::Values(ThemeArt{"Night", 122, 123, 0x000000, 0x45EBC2, 0, 0x40, 0, 0x18},
                                           ThemeArt{"Day", 132, 134, 0xFFFFFF, 0x1B1447, 0xB0, 0xFF, 0xD6, 0xEA}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
