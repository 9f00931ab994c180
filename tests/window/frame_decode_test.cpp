// The record's side of the grid and the decoder: CMainFrame's operations take the page, the
// page keys, the label and value from its fields and leave what they write there.
#include <gtest/gtest.h>

#include <string>

#include "support/frame_fixture.h"
#include "support/grid_text.h"
#include "support/nmea.h"

namespace {

using test::NmeaSentence;
using test::RowText;

class FrameDecodeTest : public test::FrameTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(FrameDecodeTest, DecodeBlockReadsThePageAndKeysAndWritesTheRecord) {
  const std::string temperature = NmeaSentence("SDMTW,23.5,C");
  const std::string block = temperature + NmeaSentence("GPZDA,083005.00,15,03,2007,00,00");
  frame->m_strPageKey[0][0] = "$SDMTW,";
  frame->m_nPage = 0;
  frame->DecodeBlock(block);
  EXPECT_EQ(RowText(frame->m_nGrid, 0), "Temp_C_23.5");
  EXPECT_EQ(RowText(frame->m_nGrid, 1), "Temp_F_74.3");
  EXPECT_EQ(frame->m_strLabel,
            "Temp\xB0"
            "F   ");
  EXPECT_EQ(frame->m_strValue, " 74.3");
  const std::string upToChecksum = temperature.substr(0, std::string("SDMTW,23.5,C").size() + 4);
  EXPECT_EQ(frame->m_strCaptureValue[0], upToChecksum);
  EXPECT_EQ(frame->m_strCaptureValue[1], upToChecksum);

  // Page 1 has no slot for the key: the page decoded is the record's.
  frame->BlankGrid();
  frame->m_strCaptureValue = {};
  frame->m_nPage = 1;
  frame->DecodeBlock(block);
  EXPECT_TRUE(test::GridIsAllDashes(frame->m_nGrid));
  EXPECT_EQ(frame->m_strCaptureValue[0], "");
}

TEST_F(FrameDecodeTest, PutGridRowWritesTheRecordsLabelAndValue) {
  frame->m_strLabel = "UTC  ";
  frame->m_strValue = "083005";
  frame->PutGridRow(3);
  EXPECT_EQ(RowText(frame->m_nGrid, 3), "UTC__083005");
  EXPECT_EQ(CMainFrame::GlyphCode("A"), 14);
}

TEST_F(FrameDecodeTest, BlankGridDashesEveryCellAndAsksForTheBackground) {
  for (auto& cell : frame->m_nGrid[0]) cell = 39 * 20;
  frame->m_bRedrawBackground = false;
  const int repaints = shell.repaints;
  frame->BlankGrid();
  for (int r = 0; r < CMainFrame::kGridRows; ++r) EXPECT_EQ(RowText(frame->m_nGrid, r), "-----------");
  EXPECT_EQ(shell.repaints, repaints + 1);
  EXPECT_TRUE(frame->m_bRedrawBackground);
}

}  // namespace
