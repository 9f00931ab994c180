/*
 * Checks how characters become glyph codes and how a label and a value are laid out in one grid
 * row. The grid tests start a frame, mark cells with a known glyph, call the frame, and read the
 * row back as text, where "_" stands for a blank cell. A "Z" left in a row is therefore a cell the
 * call did not write.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/frame_fixture.h"
#include "support/grid_text.h"

namespace {

using test::RowText;

// Digits take 1 to 10, "." 11, "-" 13, capitals 14 to 39 and small letters 40 to 65; other input
// gives 0. Only the first character counts, so "Abc" gives 14 like "A".
TEST(GlyphCode, MapsEveryCharacterClass) {
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"", 0},
      {" ", 0},
      {"-", 13},
      {".", 11},
      {"0", 1},
      {"9", 10},
      {"A", 14},
      {"Z", 39},
      {"a", 40},
      {"z", 65},
      {",", 0},
      {":", 0},
      {"*", 0},
      {"/", 0},
      {"+", 0},
      {"\r", 0},
      {"\xB0", 0},
      {"Abc", 14},
      {std::string(1, '\0'), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CMainFrame::GlyphCode(c.text), c.code) << "text '" << c.text << "'";
}

class GridTest : public test::FrameTest {
 protected:
  void SetUp() override { Start(); }
  // Marks every cell of `row` with "Z" so untouched cells show.
  void Mark(int row) {
    // A cell holds the glyph code times 20, the tile's x offset in the glyph strip: "Z" is 39 * 20
    // = 780.
    for (auto& cell : frame->m_nGrid[row]) cell = 39 * 20;
  }
  std::string Put(int row, const std::string& label, const std::string& value) {
    frame->m_strLabel = label;
    frame->m_strValue = value;
    frame->PutGridRow(row);
    return RowText(*frame, row);
  }
};

// The label fills at most the first seven cells from the left. The value loses its commas, is
// right-aligned over at least four cells and wins where both meet: "SPEED " and "0.4" write cells
// 0 to 5 and 7 to 10, so cell 6 keeps its "Z". The degree sign's literal is split because "\xB0C"
// would be read as one hex escape.
TEST_F(GridTest, RowsOfTheDecoderLabels) {
  const struct {
    std::string label, value, row;
  } cases[] = {
      {"Temp\xB0"
       "C   ",
       " 54.5", "Temp_C_54.5"},
      {"UTC  ", "083005", "UTC__083005"},
      {"TIME    ", "083005,", "TIME_083005"},
      {"SPEED ", "0.4", "SPEED_Z_0.4"},
      {"N", "4916.45", "NZZZ4916.45"},
      {"HEAD T  ", "", "HEAD_T_____"},
      {"Depth f  ", "12.3,", "Depth_f12.3"},
      {"Depth F  ", "2.0,", "Depth_F_2.0"},
      {"", "", "ZZZZZZZ____"},
      {"", " ,, ,", "ZZZZZZZ____"},
      {"LABEL", "12345678901", "12345678901"},
  };
  for (const auto& c : cases) {
    Mark(3);
    EXPECT_EQ(Put(3, c.label, c.value), c.row) << "label '" << c.label << "' value '" << c.value << "'";
  }
}

TEST_F(GridTest, TextsLongerThanTheRowStayInsideIt) {
  for (int r = 0; r < CMainFrame::kGridRows; ++r) Mark(r);
  EXPECT_EQ(Put(4, "ABCDEFGHIJKLMNOP", ""), "ABCDEFG____");
  // Of 16 characters the last eleven stay.
  EXPECT_EQ(Put(4, "", "1234567890123456"), "67890123456");
  for (int r = 0; r < CMainFrame::kGridRows; ++r) {
    if (r != 4) {
      EXPECT_EQ(RowText(*frame, r), "ZZZZZZZZZZZ") << "row " << r;
    }
  }
}

TEST_F(GridTest, RowsOutsideTheGridChangeNothing) {
  for (int r = 0; r < CMainFrame::kGridRows; ++r) Mark(r);
  frame->m_strLabel = "LABEL";
  frame->m_strValue = "123";
  for (int row : {9, 10, 1000, -1}) frame->PutGridRow(row);
  for (int r = 0; r < CMainFrame::kGridRows; ++r) EXPECT_EQ(RowText(*frame, r), "ZZZZZZZZZZZ");
}

TEST_F(GridTest, BlankGridDashesEveryCellAndAsksForTheBackground) {
  Mark(0);
  // Cleared first, so that the true value below can only come from BlankGrid().
  frame->m_bRedrawBackground = false;
  const int repaints = shell.repaints;
  frame->BlankGrid();
  for (int r = 0; r < CMainFrame::kGridRows; ++r) EXPECT_EQ(RowText(*frame, r), "-----------");
  EXPECT_EQ(shell.repaints, repaints + 1);
  EXPECT_TRUE(frame->m_bRedrawBackground);
}

}  // namespace
