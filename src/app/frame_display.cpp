// The record's side of the gauge screen renderer and of the Page and Day/Night commands.
#include "app/main_frame.h"
#include "display/pages_themes.h"

void CMainFrame::OnPaint(platform::Canvas& canvas) {
  display::PaintScreen(canvas, m_hBackground, m_hGlyphs, m_nGrid, m_bRedrawBackground, painted_);
  m_bRedrawBackground = true;
}

void CMainFrame::RepaintWindow() {
  platform_.window.RepaintNow();
}

void CMainFrame::SelectPage(int page) {
  m_nPage = page;
  display::MarkPage(m_bPageChecked, page);
  RefreshCommandBar(true);
  // Blank cells, not dashes: the screen waits for the new page's data.
  decode::FillGrid(m_nGrid, 0);
  m_bRedrawBackground = true;
  RepaintWindow();
}

void CMainFrame::OnDisplayDay() {
  ApplyTheme(display::kDayTheme);
}

void CMainFrame::OnDisplayNight() {
  ApplyTheme(display::kNightTheme);
}

void CMainFrame::ApplyTheme(const display::Theme& theme) {
  if (!display::LoadThemeBitmaps(platform_.bitmaps, theme, m_bmpBackground, m_hBackground, m_bmpGlyphs) &&
      theme.reportMissingGlyphs) {
    ShowMessage("Could not Open Bitmap", "Error");
    return;
  }
  m_nDisplayType = theme.displayType;
  display::UseBitmap(m_bmpGlyphs, m_hGlyphs);
  RefreshCommandBar(true);
  m_bRedrawBackground = true;
  RepaintWindow();
}
