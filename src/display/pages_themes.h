// The Page marks and the bitmaps of the Day and Night themes.
#pragma once

#include <array>
#include <cstdint>

#include "decode/page_keys.h"
#include "platform/bitmap.h"
#include "resources.h"

namespace display {

using PageMarks = std::array<std::int32_t, decode::kPages>;

// Marks `page` alone. Choosing the page shown takes its mark off; choosing it again puts
// it back.
void MarkPage(PageMarks& marks, int page);

struct Theme {
  std::int32_t displayType;
  int backgroundId;
  int glyphsId;
  bool reportMissingGlyphs;  // Day stops with a message; Night goes on with what it has
};

inline constexpr Theme kDayTheme{0, res::kBmpDayBackground, res::kBmpDayGlyphs, true};
inline constexpr Theme kNightTheme{1, res::kBmpNightBackground, res::kBmpNightGlyphs, false};

// Loads the theme's background into `background` and puts it in use, and its glyph strip
// into `glyphs`; false when the glyph strip could not be loaded. A failed load keeps what
// the member held. Replacing a bitmap in use releases it, a file bitmap of the start-up
// included.
bool LoadThemeBitmaps(platform::BitmapSource& bitmaps, const Theme& theme, platform::BitmapHandle& background,
                      platform::BitmapHandle& backgroundInUse, platform::BitmapHandle& glyphs);

// Puts `member` in use. An empty member (a failed load, a file bitmap in use) leaves the
// bitmap in use as it is, so the screen keeps a picture.
void UseBitmap(const platform::BitmapHandle& member, platform::BitmapHandle& inUse);

}  // namespace display
