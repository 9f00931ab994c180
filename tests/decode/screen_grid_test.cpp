/*
 * Checks how text becomes cells of the screen grid. GlyphCode turns the first character of a text
 * into a glyph number, and PutGridRow lays a label and a value into one row of eleven cells. The
 * row tests first fill cells with "Z" and read them back through RowText, so a cell that was not
 * written shows up as clearly as a wrong one.
 */
#include "decode/screen_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "support/grid_text.h"

namespace {

using test::RowText;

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
  // Digits give their value plus one, capitals run from 14 and small letters from 40. Other
  // characters share the blank, 0, apart from "." and "-".
  for (const auto& c : cases) EXPECT_EQ(decode::GlyphCode(c.text), c.code) << "text '" << c.text << "'";
}

class GridTest : public ::testing::Test {
 protected:
  // Marks every cell of `row` with "Z" so untouched cells show.
  void Mark(int row) {
    // Cells hold the glyph number times 20, and "Z" is number 39.
    for (auto& cell : grid[row]) cell = 39 * 20;
  }
  std::string Put(int row, const std::string& label, const std::string& value) {
    decode::PutGridRow(grid, row, label, value);
    return RowText(grid, row);
  }

  decode::Grid grid{};
};

TEST_F(GridTest, RowsOfTheDecoderLabels) {
  // The label fills at most seven cells from the left, the last four are blanked, and the value
  // goes in flush right without its trailing commas. The degree sign's literal is split because
  // "C" would otherwise count as a further hex digit.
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
  // Marking all rows makes a write that runs over either end of row 4 visible in its neighbours.
  for (int r = 0; r < decode::kGridRows; ++r) Mark(r);
  EXPECT_EQ(Put(4, "ABCDEFGHIJKLMNOP", ""), "ABCDEFG____");
  EXPECT_EQ(Put(4, "", "1234567890123456"), "67890123456");
  for (int r = 0; r < decode::kGridRows; ++r) {
    if (r != 4) {
      EXPECT_EQ(RowText(grid, r), "ZZZZZZZZZZZ") << "row " << r;
    }
  }
}

TEST_F(GridTest, RowsOutsideTheGridChangeNothing) {
  for (int r = 0; r < decode::kGridRows; ++r) Mark(r);
  for (int row : {9, 10, 1000, -1}) decode::PutGridRow(grid, row, "LABEL", "123");
  for (int r = 0; r < decode::kGridRows; ++r) EXPECT_EQ(RowText(grid, r), "ZZZZZZZZZZZ");
}

}  // namespace
