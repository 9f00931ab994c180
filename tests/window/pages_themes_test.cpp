/*
 * Drives the page and theme commands through the shell and checks what they leave in the frame's
 * record, the menu marks, the grid, the bitmaps and the screen. Settings and bitmap files have to
 * be written before Start(), which reads them; resources refused before Start() affect start-up,
 * and those refused after it affect only later commands. Day and Night react differently to a
 * missing bitmap, and several tests pin down that difference. Bitmap lifetime is followed through
 * weak pointers and the live count, so that the tests themselves keep nothing alive.
 */
#include <gtest/gtest.h>

#include <memory>

#include "resources.h"
#include "support/frame_fixture.h"

namespace {

using Checked = std::set<unsigned>;
// Put on the screen before a repaint, so that any other colour found there afterwards proves the
// pixel was painted.
constexpr std::uint32_t kMarker = 0xFFFF00FFu;
constexpr std::uint32_t kFileBackground = 0xFF102030u;
constexpr std::uint32_t kFileGlyphs = 0xFF405060u;

// Cells hold pixel offsets into the glyph strip, in steps of 20, so a value of 0 selects the
// strip's first tile.
bool GridIsAll(const CMainFrame& f, std::int32_t value) {
  for (const auto& row : f.m_nGrid) {
    for (std::int32_t cell : row) {
      if (cell != value) return false;
    }
  }
  return true;
}

class PagesThemesTest : public test::FrameTest {
 protected:
  // Keeps only the five page commands, so that marks of other menus, such as 179 and 180 for the
  // themes, do not disturb the comparison. The numbers do not follow page order: pages 0 to 4 are
  // 119, 118, 166, 181 and 187.
  Checked PageMarks() const {
    Checked marks;
    for (unsigned command : shell.CheckedCommands()) {
      if (command == 119 || command == 118 || command == 166 || command == 181 || command == 187) {
        marks.insert(command);
      }
    }
    return marks;
  }
  // Starts with a stored display type of 2 and two bitmap files of the right sizes,
  // coloured apart from every resource, so that the files are what the screen shows.
  CMainFrame& StartOnFileBitmaps() {
    // The sizes are those of the window picture and of a strip of 66 tiles, 20 by 25 pixels each.
    // One solid colour per file lets a single pixel tell which bitmap is in use.
    EXPECT_TRUE(
        platform::SaveBmpFile(platform::Bitmap(240, 286, kFileBackground), dir.File("Vantrelo_BackGround.bmp")));
    EXPECT_TRUE(platform::SaveBmpFile(platform::Bitmap(1320, 25, kFileGlyphs), dir.File("LettersNumbers_Oxla.bmp")));
    WriteSettingsFile("[General]\nDisplayType=2\n");
    return Start();
  }
};

TEST_F(PagesThemesTest, PageCommandSelectsThePageTogglesItsMarkAndBlanksTheScreen) {
  CMainFrame& f = Start();
  const int repaintsBefore = shell.repaints;
  shell.SendCommand(res::kCmdPageMtwDbt);
  EXPECT_EQ(f.m_nPage, 2);
  EXPECT_EQ(PageMarks(), Checked{166});
  // The record's marks are indexed by page, not by command: 166 sets index 2.
  EXPECT_EQ(f.m_bPageChecked, (std::array<std::int32_t, 5>{0, 0, 1, 0, 0}));
  EXPECT_TRUE(GridIsAll(f, 0));
  EXPECT_EQ(shell.repaints, repaintsBefore + 1);
  // The repaint drew the background: a cell gap shows it, not the strip.
  EXPECT_EQ(shell.screen().pixel(5, 2), f.m_hBackground->pixel(5, 2));

  // Repeating the command clears the mark but keeps the page, so an unmarked item does not mean
  // that its page is not shown. A third command sets the mark again.
  shell.SendCommand(res::kCmdPageMtwDbt);
  EXPECT_EQ(f.m_nPage, 2);
  EXPECT_EQ(PageMarks(), Checked{});
  EXPECT_TRUE(GridIsAll(f, 0));

  shell.SendCommand(res::kCmdPageMtwDbt);
  EXPECT_EQ(f.m_nPage, 2);
  EXPECT_EQ(PageMarks(), Checked{166});
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(PagesThemesTest, EachPageCommandShowsItsPage) {
  CMainFrame& f = Start();
  // Page 0 comes last because the frame starts on it; sent first, its command could not be seen to
  // change m_nPage.
  const std::pair<unsigned, int> pages[] = {{187, 4}, {181, 3}, {166, 2}, {118, 1}, {119, 0}};
  for (const auto& [command, page] : pages) {
    // Dirties one cell with the offset of tile 13 (13 * 20), since the previous command left the
    // grid all 0 and blanking could not be seen otherwise.
    f.m_nGrid[4][4] = 260;
    shell.SendCommand(command);
    EXPECT_EQ(f.m_nPage, page);
    EXPECT_EQ(PageMarks(), Checked{command});
    EXPECT_TRUE(GridIsAll(f, 0));
  }
}

TEST_F(PagesThemesTest, DayAndNightLoadTheirBitmapsCheckTheirItemAndRepaint) {
  CMainFrame& f = Start();
  const int repaintsBefore = shell.repaints;
  shell.SendCommand(res::kCmdDisplayNight);
  EXPECT_EQ(f.m_nDisplayType, 1);
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpNightBackground));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpNightGlyphs));
  // The handles must be the same object, not just equal pictures: the bitmap used for painting is
  // the one the frame holds as its loaded bitmap.
  EXPECT_EQ(f.m_hBackground, f.m_bmpBackground);
  EXPECT_EQ(f.m_hGlyphs, f.m_bmpGlyphs);
  EXPECT_TRUE(shell.CheckedCommands().count(180));
  EXPECT_FALSE(shell.CheckedCommands().count(179));
  EXPECT_EQ(shell.repaints, repaintsBefore + 1);
  // The screen already shows the new background when SendCommand returns, with no separate paint
  // request from the test.
  EXPECT_EQ(shell.screen().pixel(0, 0), f.m_hBackground->pixel(0, 0));

  shell.SendCommand(res::kCmdDisplayDay);
  EXPECT_EQ(f.m_nDisplayType, 0);
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpDayBackground));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpDayGlyphs));
  EXPECT_TRUE(shell.CheckedCommands().count(179));
  EXPECT_FALSE(shell.CheckedCommands().count(180));
  EXPECT_EQ(shell.repaints, repaintsBefore + 2);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(PagesThemesTest, SwitchingThemesManyTimesKeepsOneCopyOfEachBitmap) {
  CMainFrame& f = Start();
  // The baseline is taken after one reload, so the count already reflects a replaced pair and any
  // bitmap left over by a later switch shows up as growth.
  shell.SendCommand(res::kCmdDisplayDay);  // Day again reloads and replaces
  const int live = platform::Bitmap::LiveCount();
  // A weak pointer watches the strip without keeping it alive. It must expire although Day is
  // loaded again later, because each load makes a new bitmap.
  std::weak_ptr<const platform::Bitmap> firstDayStrip = f.m_hGlyphs;
  for (int i = 0; i < 50; ++i) {
    shell.SendCommand(res::kCmdDisplayNight);
    EXPECT_EQ(platform::Bitmap::LiveCount(), live);
    shell.SendCommand(res::kCmdDisplayDay);
    EXPECT_EQ(platform::Bitmap::LiveCount(), live);
  }
  EXPECT_TRUE(firstDayStrip.expired());
  // Closing must drop exactly two bitmaps from the count, the background and the strip.
  Close();
  // The window released the theme pair; the shell still holds its toolbar images.
  EXPECT_EQ(platform::Bitmap::LiveCount(), live - 2);
}

TEST_F(PagesThemesTest, DayReportsAMissingGlyphStripAndChangesNothingElse) {
  WriteSettingsFile("[General]\nDisplayType=1\n");
  CMainFrame& f = Start();
  const platform::BitmapHandle nightGlyphs = f.m_hGlyphs;
  const Checked checksBefore = shell.CheckedCommands();
  const int repaintsBefore = shell.repaints;
  // Refused only after the start, so Night comes up complete and the Day command alone meets the
  // missing strip.
  bitmaps.refusedResources = {res::kBmpDayGlyphs};

  shell.SendCommand(res::kCmdDisplayDay);
  EXPECT_EQ(shell.messages,
            (std::vector<test::MessageRecord>{{"Could not Open Bitmap", "Error", platform::MessageButtons::Ok}}));
  // Day replaces the background first and stops when the strip fails, before the theme number, the
  // marks and the repaint. Only the background differs afterwards.
  EXPECT_EQ(f.m_nDisplayType, 1);
  EXPECT_EQ(f.m_hGlyphs, nightGlyphs);
  EXPECT_EQ(shell.CheckedCommands(), checksBefore);
  EXPECT_EQ(shell.repaints, repaintsBefore);
  // The background of the first step stays in effect.
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpDayBackground));
}

TEST_F(PagesThemesTest, DayAtStartUpWithoutItsGlyphStripIsReportedOnce) {
  bitmaps.refusedResources = {res::kBmpDayGlyphs};
  CMainFrame& f = Start();
  EXPECT_EQ(shell.messages,
            (std::vector<test::MessageRecord>{{"Could not Open Bitmap", "Error", platform::MessageButtons::Ok}}));
  EXPECT_EQ(f.m_nDisplayType, 0);
  // The Night strip stands in, so the frame still has glyphs to draw with while its theme number
  // says Day.
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpNightGlyphs));
}

TEST_F(PagesThemesTest, NightWithoutItsBitmapsKeepsThoseInUseSilently) {
  CMainFrame& f = Start();
  bitmaps.refusedResources = {res::kBmpNightBackground, res::kBmpNightGlyphs};
  shell.SendCommand(res::kCmdDisplayNight);
  // Unlike Day without its strip, Night goes through without a message: the theme number and the
  // mark change, while both Day bitmaps stay in use.
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(f.m_nDisplayType, 1);
  EXPECT_TRUE(shell.CheckedCommands().count(180));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpDayBackground));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpDayGlyphs));
}

TEST_F(PagesThemesTest, StartUpFilesShowWithDisplayType2AndAThemeReleasesThem) {
  CMainFrame& f = StartOnFileBitmaps();
  EXPECT_EQ(f.m_hBackground->pixel(0, 0), kFileBackground);
  EXPECT_EQ(f.m_hGlyphs->pixel(0, 0), kFileGlyphs);
  // A display type of 2 is neither theme, so neither item is marked.
  EXPECT_FALSE(shell.CheckedCommands().count(179));
  EXPECT_FALSE(shell.CheckedCommands().count(180));
  // Weak pointers again, as a handle held here would itself keep the file bitmaps alive and hide
  // whether the theme released them.
  const std::weak_ptr<const platform::Bitmap> fileBackground = f.m_hBackground;
  const std::weak_ptr<const platform::Bitmap> fileGlyphs = f.m_hGlyphs;

  shell.SendCommand(res::kCmdDisplayNight);
  EXPECT_TRUE(fileBackground.expired());
  EXPECT_TRUE(fileGlyphs.expired());
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpNightBackground));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpNightGlyphs));
}

TEST_F(PagesThemesTest, ThemeWhoseBackgroundFailsKeepsTheFileBackgroundOnScreen) {
  CMainFrame& f = StartOnFileBitmaps();
  bitmaps.refusedResources = {res::kBmpDayBackground};
  // The screen showed the file background before the command too, so without the marker the pixel
  // check below would pass even if nothing had been repainted.
  shell.screen().setPixel(0, 0, kMarker);
  shell.SendCommand(res::kCmdDisplayDay);
  ASSERT_NE(f.m_hBackground, nullptr);
  EXPECT_EQ(f.m_hBackground->pixel(0, 0), kFileBackground);
  EXPECT_EQ(shell.screen().pixel(0, 0), kFileBackground);
  // A missing background does not stop Day as a missing strip does: the strip still loads and the
  // theme number becomes 0.
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpDayGlyphs));
  EXPECT_EQ(f.m_nDisplayType, 0);
}

// The window around the picture is dark exactly while the record's theme is Night.
struct PaletteAfter {
  // Empty means no DisplayType line, which starts the frame in Day.
  const char* stored;  // the settings file's [General] lines
  std::vector<unsigned> commands;
  std::set<int> refused;  // resources that do not load
  bool dark;
};

// googletest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const PaletteAfter& p, std::ostream* os) {
  *os << "stored " << p.stored << " after";
  for (unsigned command : p.commands) *os << " " << command;
}

class DarkPaletteTest : public test::FrameTest, public ::testing::WithParamInterface<PaletteAfter> {};

TEST_P(DarkPaletteTest, TheWindowIsDarkWhileTheThemeIsNight) {
  WriteSettingsFile(std::string("[General]\n") + GetParam().stored);
  Start();
  // Set after Start(), so the stored theme loads in full and the refusals reach only the commands
  // below.
  bitmaps.refusedResources = GetParam().refused;
  for (unsigned command : GetParam().commands) shell.SendCommand(command);
  EXPECT_EQ(shell.darkPalette, GetParam().dark);
}

// The cases cover both ways into Night, a stored type and a command, and both ways of staying
// there: commands of other menus and a Day that stops at its missing strip.
INSTANTIATE_TEST_SUITE_P(
    Themes, DarkPaletteTest,
    ::testing::Values(PaletteAfter{"", {}, {}, false}, PaletteAfter{"", {res::kCmdDisplayNight}, {}, true},
                      PaletteAfter{"", {res::kCmdDisplayNight, res::kCmdDisplayDay}, {}, false},
                      PaletteAfter{"DisplayType=1\n", {}, {}, true},
                      // Neither theme: the desktop's colours, as for the file bitmaps' artwork.
                      PaletteAfter{"DisplayType=2\n", {}, {}, false},
                      // Other commands rebuild the bar and keep the theme's colours.
                      PaletteAfter{"DisplayType=1\n", {res::kCmdBaud2400, res::kCmdPageMtwDbt}, {}, true},
                      // A Day that fails leaves Night, and its colours, in place.
                      PaletteAfter{"DisplayType=1\n", {res::kCmdDisplayDay}, {res::kBmpDayGlyphs}, true}));

}  // namespace
