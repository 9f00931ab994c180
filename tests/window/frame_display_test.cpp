// The record's side of the renderer: the window paints its grid with its bitmaps, over the
// background when m_bRedrawBackground asks for it, and asks for it again after each paint.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/frame_fixture.h"

namespace {

constexpr std::uint32_t kMarker = 0xFFFF00FFu;  // a colour no artwork uses

class FrameDisplayTest : public test::FrameTest {
 protected:
  void SetUp() override { Start(); }
  // The screen's cell (r, c) shows the record's glyph strip's tile at `offset`.
  void ExpectTile(int r, int c, int offset) {
    const platform::Bitmap& glyphs = *frame->m_hGlyphs;
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 20; ++x) {
        ASSERT_EQ(shell.screen().pixel(10 + 20 * c + x, 5 + 30 * r + y), glyphs.pixel(offset + x, y))
            << "cell " << r << "," << c << " pixel " << x << "," << y;
      }
    }
  }
};

TEST_F(FrameDisplayTest, PaintsTheRecordsGridAndAsksForTheBackgroundNext) {
  std::fill_n(shell.screen().data(), 240 * 286, kMarker);
  for (int r = 0; r < CMainFrame::kGridRows; ++r) {
    for (int c = 0; c < CMainFrame::kGridCells; ++c) frame->m_nGrid[r][c] = (c + 1) * 20;
  }
  frame->m_bRedrawBackground = false;
  frame->RepaintWindow();
  EXPECT_EQ(shell.screen().pixel(0, 0), kMarker);
  for (int c = 0; c < CMainFrame::kGridCells; ++c) ExpectTile(4, c, (c + 1) * 20);
  EXPECT_TRUE(frame->m_bRedrawBackground);

  // The paint after it, as the system asks for one, draws the background again.
  shell.SystemPaint();
  EXPECT_EQ(shell.screen().pixel(0, 0), frame->m_hBackground->pixel(0, 0));
  for (int c = 0; c < CMainFrame::kGridCells; ++c) ExpectTile(4, c, (c + 1) * 20);
}

}  // namespace
