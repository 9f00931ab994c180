#include "app/main_frame.h"

void CMainFrame::OnPaint(platform::Canvas& canvas) {
  if (m_bRedrawBackground && m_hBackground) {
    canvas.Copy(0, 0, *m_hBackground, 0, 0, kBackgroundWidth, kBackgroundHeight);
  }
  // Without a glyph strip the cells keep what they show.
  if (m_hGlyphs) {
    for (int r = 0; r < kGridRows; ++r) {
      for (int c = 0; c < kGridCells; ++c) {
        canvas.Copy(10 + kTileWidth * c, 5 + 30 * r, *m_hGlyphs, m_nGrid[r][c], 0, kTileWidth, kTileHeight);
      }
    }
  }
  m_bRedrawBackground = true;
}

void CMainFrame::RepaintWindow() {
  platform_.shell.RepaintNow();
}
