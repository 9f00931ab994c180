/*
 * Checks the frame's state right after a start without stored settings: the window exists, the
 * grid and page keys hold their initial values, and no port, reader thread or capture file is
 * open.
 */
#include <gtest/gtest.h>

#include "decode/page_keys.h"
#include "support/frame_fixture.h"

namespace {

using decode::DefaultPageKeys;

class StartupTest : public test::FrameTest {};

TEST_F(StartupTest, RecordAfterStartUp) {
  CMainFrame& f = Start();
  EXPECT_TRUE(shell.windowCreated);
  EXPECT_EQ(shell.title, "Kelvane");
  for (const auto& row : f.m_nGrid) {
    for (int cell : row) EXPECT_EQ(cell, 260);
  }
  EXPECT_EQ(f.m_nPage, 0);
  EXPECT_EQ(f.m_strPageKey, DefaultPageKeys());
  // Spelled out because the comparison above would still pass if DefaultPageKeys itself changed.
  EXPECT_EQ(f.m_strPageKey[2][5], "$SDDBT");
  EXPECT_EQ(f.m_strPageKey[0][8], "$IIXDR");
  EXPECT_EQ(f.m_bPageChecked, (std::array<std::int32_t, 5>{1, 0, 0, 0, 0}));
  EXPECT_EQ(f.m_bPortBusy, 0);
  EXPECT_EQ(f.m_hPort, nullptr);
  EXPECT_EQ(f.m_hReadThread, nullptr);
  EXPECT_FALSE(f.m_bConnected);
  EXPECT_FALSE(f.m_bRecording);
  EXPECT_TRUE(f.m_bRedrawBackground);
  EXPECT_TRUE(f.m_strCapturePath.empty());
  EXPECT_TRUE(f.m_strFlashSavePath.empty());
  EXPECT_TRUE(f.m_strBoxStatus.empty());
  EXPECT_TRUE(f.m_strLabel.empty());
  EXPECT_TRUE(f.m_strValue.empty());
  for (const auto& entry : f.m_strCaptureValue) EXPECT_TRUE(entry.empty());
  EXPECT_EQ(f.m_pCaptureFile, nullptr);
  ASSERT_NE(f.m_hBackground, nullptr);
  ASSERT_NE(f.m_hGlyphs, nullptr);
}

TEST_F(StartupTest, UnroutedCommandsGoToTheDefaults) {
  Start();
  // The frame has no handler for these ids and must say so by returning false.
  EXPECT_FALSE(frame->OnCommand(4242));
  EXPECT_FALSE(frame->OnMessage(0x0400, 0, 0));
}

}  // namespace
