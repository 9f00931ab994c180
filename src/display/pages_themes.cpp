/*
 * Keeps the page marks and swaps the bitmaps of a theme. A new bitmap replaces the old handle only
 * after it has loaded, so a failed load leaves the former picture to paint.
 */
#include "display/pages_themes.h"

namespace display {
namespace {

// Loads resource `id` into `member`, which releases what it held; a failed load keeps it.
bool LoadResourceBitmap(platform::BitmapSource& bitmaps, platform::BitmapHandle& member, int id) {
  platform::BitmapHandle loaded = bitmaps.LoadResource(id);
  if (!loaded) return false;
  member = std::move(loaded);
  return true;
}

}  // namespace

void MarkPage(PageMarks& marks, int page) {
  for (int i = 0; i < decode::kPages; ++i) marks[i] = i == page ? !marks[i] : 0;
}

bool LoadThemeBitmaps(platform::BitmapSource& bitmaps, const Theme& theme, platform::BitmapHandle& background,
                      platform::BitmapHandle& backgroundInUse, platform::BitmapHandle& glyphs) {
  // A failure here does not reach the caller: the member then still holds its former bitmap, if
  // any, and that one is put in use.
  LoadResourceBitmap(bitmaps, background, theme.backgroundId);
  UseBitmap(background, backgroundInUse);
  return LoadResourceBitmap(bitmaps, glyphs, theme.glyphsId);
}

void UseBitmap(const platform::BitmapHandle& member, platform::BitmapHandle& inUse) {
  if (member) inUse = member;
}

}  // namespace display
