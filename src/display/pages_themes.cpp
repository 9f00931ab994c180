// The Page commands and the Day and Night themes.
#include "app/main_frame.h"
#include "resources.h"

namespace {

// Loads resource `id` into `member`, which releases what it held; a failed load keeps it.
bool LoadResourceBitmap(platform::BitmapSource& bitmaps, platform::BitmapHandle& member, int id) {
  platform::BitmapHandle loaded = bitmaps.LoadResource(id);
  if (!loaded) return false;
  member = std::move(loaded);
  return true;
}

// Puts `member` in use. An empty member (a failed load, a file bitmap in use) leaves the
// bitmap in use as it is, so the screen keeps a picture.
void UseBitmap(const platform::BitmapHandle& member, platform::BitmapHandle& inUse) {
  if (member) inUse = member;
}

}  // namespace

void CMainFrame::SelectPage(int page) {
  m_nPage = page;
  // Choosing the page shown takes its mark off; choosing it again puts it back.
  for (int i = 0; i < kPages; ++i) m_bPageChecked[i] = i == page ? !m_bPageChecked[i] : 0;
  RefreshCommandBar(true);
  // Blank cells, not dashes: the screen waits for the new page's data.
  for (auto& row : m_nGrid) {
    for (auto& cell : row) cell = 0;
  }
  m_bRedrawBackground = true;
  RepaintWindow();
}

struct CMainFrame::Theme {
  std::int32_t displayType;
  int backgroundId;
  int glyphsId;
  bool reportMissingGlyphs;  // Day stops with a message; Night goes on with what it has
};

void CMainFrame::OnDisplayDay() {
  ApplyTheme({0, res::kBmpDayBackground, res::kBmpDayGlyphs, true});
}

void CMainFrame::OnDisplayNight() {
  ApplyTheme({1, res::kBmpNightBackground, res::kBmpNightGlyphs, false});
}

void CMainFrame::ApplyTheme(const Theme& theme) {
  // Replacing a bitmap in use releases it, a file bitmap of the start-up included.
  LoadResourceBitmap(platform_.bitmaps, m_bmpBackground, theme.backgroundId);
  UseBitmap(m_bmpBackground, m_hBackground);
  const bool glyphsLoaded = LoadResourceBitmap(platform_.bitmaps, m_bmpGlyphs, theme.glyphsId);
  if (!glyphsLoaded && theme.reportMissingGlyphs) {
    platform_.shell.MessageBox("Could not Open Bitmap", "Error", platform::MessageButtons::Ok);
    return;
  }
  m_nDisplayType = theme.displayType;
  UseBitmap(m_bmpGlyphs, m_hGlyphs);
  RefreshCommandBar(true);
  m_bRedrawBackground = true;
  RepaintWindow();
}
