/*
 * Finds the gauge picture by trying placements in the screenshot, from the largest zoom down, then
 * top to bottom and left to right, against the background of each theme. A few probe pixels reject
 * a placement cheaply; one that passes is compared in full outside the cells, so the readings
 * shown can't affect the match. The first placement to pass has its cells read against the same
 * theme's glyph strip and ends the search. Artwork and probes are built on the first search and
 * kept for later ones.
 */
#include "screenshot_grid.h"

#include <algorithm>
#include <array>
#include <vector>

#include "display/pages_themes.h"
#include "display/renderer.h"

// stb_image kept to this file (the platform library has its own, for BMP only).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_PNM
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace gridshot {
namespace {

constexpr int kGlyphs = display::kStripWidth / display::kTileWidth;
constexpr int kCellLeft = 10;
constexpr int kCellTop = 5;
// Rows start 30 pixels apart, while cells within a row adjoin: row 2 starts at y = 5 + 2 * 30 =
// 65.
constexpr int kRowPitch = 30;

// Screenshots carry no alpha that matters: colours compare on red, green and blue.
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// Either handle may be null; ReadScreen then passes over the theme.
struct Artwork {
  Theme theme;
  platform::BitmapHandle background;
  platform::BitmapHandle glyphs;
};

std::vector<Artwork> LoadArtwork() {
  platform::ResourceBitmapSource source;
  std::vector<Artwork> artwork;
  for (const auto& [theme, look] :
       {std::pair{Theme::kDay, display::kDayTheme}, std::pair{Theme::kNight, display::kNightTheme}}) {
    artwork.push_back({theme, source.LoadResource(look.backgroundId), source.LoadResource(look.glyphsId)});
  }
  return artwork;
}

bool InCell(int x, int y) {
  // The test on y must come before the division: y = 4 would give row 0 and remainder -1, and so
  // count as inside a cell.
  if (x < kCellLeft || x >= kCellLeft + decode::kGridCells * display::kTileWidth || y < kCellTop) return false;
  const int row = (y - kCellTop) / kRowPitch;
  return row < decode::kGridRows && (y - kCellTop) % kRowPitch < display::kTileHeight;
}

// The picture at (left, top) and `zoom` in `shot`: reads picture pixels, every screenshot
// pixel of a picture pixel's square having to agree.
class Placement {
 public:
  // Keeps a reference to `shot`, which must outlive it, and checks no bounds: the caller must
  // choose a place where the whole picture fits.
  Placement(const platform::Bitmap& shot, int left, int top, int zoom)
      : shot_(shot), left_(left), top_(top), zoom_(zoom) {}

  // The first pixel of the square only: cheap, for ruling a place out.
  std::uint32_t Corner(int x, int y) const { return shot_.pixel(left_ + x * zoom_, top_ + y * zoom_) & kRgb; }

  bool Shows(int x, int y, std::uint32_t argb) const {
    const std::uint32_t want = argb & kRgb;
    for (int dy = 0; dy < zoom_; ++dy) {
      for (int dx = 0; dx < zoom_; ++dx) {
        // At zoom 2, picture pixel (3, 1) covers the four screenshot pixels from (left + 6, top +
        // 2) to (left + 7, top + 3).
        if ((shot_.pixel(left_ + x * zoom_ + dx, top_ + y * zoom_ + dy) & kRgb) != want) return false;
      }
    }
    return true;
  }

 private:
  const platform::Bitmap& shot_;
  int left_, top_, zoom_;
};

// Background pixels spread over the picture, outside the cells, to rule places out quickly.
std::vector<std::pair<int, int>> Probes() {
  std::vector<std::pair<int, int>> probes;
  for (int y = 1; y < display::kBackgroundHeight; y += 37) {
    for (int x = 3; x < display::kBackgroundWidth; x += 29) {
      if (!InCell(x, y)) probes.emplace_back(x, y);
    }
  }
  probes.emplace_back(0, 0);
  // Added without the InCell test, so this corner must stay outside the cells; a glyph there would
  // rule out true placements.
  probes.emplace_back(display::kBackgroundWidth - 1, display::kBackgroundHeight - 1);
  return probes;
}

bool BackgroundMatches(const Placement& at, const platform::Bitmap& background) {
  for (int y = 0; y < display::kBackgroundHeight; ++y) {
    for (int x = 0; x < display::kBackgroundWidth; ++x) {
      if (!InCell(x, y) && !at.Shows(x, y, background.pixel(x, y))) return false;
    }
  }
  return true;
}

bool CellShowsGlyph(const Placement& at, int row, int cell, const platform::Bitmap& glyphs, int glyph) {
  for (int y = 0; y < display::kTileHeight; ++y) {
    for (int x = 0; x < display::kTileWidth; ++x) {
      // Tiles lie side by side in the strip, so glyph 3 starts at x = 3 * kTileWidth.
      const std::uint32_t want = glyphs.pixel(glyph * display::kTileWidth + x, y);
      if (!at.Shows(kCellLeft + display::kTileWidth * cell + x, kCellTop + kRowPitch * row + y, want)) return false;
    }
  }
  return true;
}

// The lowest glyph whose tile the cell shows (the strip's two blank tiles read as 0).
std::int32_t ReadCell(const Placement& at, int row, int cell, const platform::Bitmap& glyphs) {
  for (int glyph = 0; glyph < kGlyphs; ++glyph) {
    // The grid holds offsets in units of decode::kGlyphWidth, not strip pixels: glyph 2 becomes 2
    // * kGlyphWidth.
    if (CellShowsGlyph(at, row, cell, glyphs, glyph)) return glyph * decode::kGlyphWidth;
  }
  return kUnreadCell;
}

}  // namespace

std::optional<ScreenRead> ReadScreen(const platform::Bitmap& shot) {
  static const std::vector<Artwork> artwork = LoadArtwork();
  static const std::vector<std::pair<int, int>> probes = Probes();
  // Rounds down to whole zooms; a screenshot smaller than the background in either direction gives
  // 0, and the search ends with nothing.
  const int largest = std::min(shot.width() / display::kBackgroundWidth, shot.height() / display::kBackgroundHeight);
  for (int zoom = largest; zoom >= 1; --zoom) {
    // These bounds keep Placement's reads inside the screenshot; the <= admits a picture flush
    // with the edge.
    for (int top = 0; top + display::kBackgroundHeight * zoom <= shot.height(); ++top) {
      for (int left = 0; left + display::kBackgroundWidth * zoom <= shot.width(); ++left) {
        const Placement at(shot, left, top, zoom);
        for (const Artwork& art : artwork) {
          if (!art.background || !art.glyphs) continue;
          bool probed = true;
          for (const auto& [x, y] : probes) {
            // Corner is already masked, so the background needs the same mask or its alpha would
            // spoil the comparison.
            if (at.Corner(x, y) != (art.background->pixel(x, y) & kRgb)) {
              probed = false;
              break;
            }
          }
          if (!probed || !BackgroundMatches(at, *art.background)) continue;
          ScreenRead read{left, top, zoom, art.theme, {}};
          for (int r = 0; r < decode::kGridRows; ++r) {
            // A cell that matches no glyph stays kUnreadCell and doesn't reject the placement.
            for (int c = 0; c < decode::kGridCells; ++c) read.grid[r][c] = ReadCell(at, r, c, *art.glyphs);
          }
          return read;
        }
      }
    }
  }
  return std::nullopt;
}

platform::BitmapHandle LoadScreenshot(const std::string& path) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 3 makes stb_image deliver three bytes a pixel whatever the file holds, which the
  // indexing below relies on.
  stbi_uc* rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!rgb) return nullptr;
  auto bitmap = std::make_shared<platform::Bitmap>(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Widened before multiplying, so that a large picture can't overflow int.
      const stbi_uc* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
      // Bytes 0x12, 0x34, 0x56 become 0xFF123456.
      bitmap->setPixel(x, y, 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
  }
  stbi_image_free(rgb);
  return bitmap;
}

const char* ThemeName(Theme theme) {
  return theme == Theme::kNight ? "Night" : "Day";
}

}  // namespace gridshot
