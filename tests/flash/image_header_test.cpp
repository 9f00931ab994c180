/*
 * Checks what is read from the first line of a flash file and the erase requests built from it.
 * ClassifyFlashHeader lists the kinds of load the line calls for; ParseTableHeader reads a table's
 * address, row width and line count or gives one message for the first thing wrong. Those three
 * numbers feed TableEraseRequest, while LoaderHexEraseRequest takes its request straight from the
 * text of the line.
 */
#include "flash/image_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/image_messages.h"

namespace {

using Mode = FlashFileMode;

// The result has a fixed order, table, then loader hex, then debugger, whatever the order of the
// tags in the line: the row with QRVFLASH first still expects it last. Tags are matched exactly,
// capitals included, and may stand anywhere in the line.
TEST(ClassifyFlashHeader, FindsEveryTagInPreparationOrder) {
  const struct {
    std::string line;
    std::vector<Mode> modes;
  } cases[] = {
      {"[QRVFLASH]\n", {Mode::ModeDebugger}},
      {"[INTELHEX]0810\n", {Mode::ModeLoaderHex}},
      {"[TABLE][1000][8][128]\n", {Mode::ModeTable}},
      {"[TABLE][0000][1][3][INTELHEX]0001\n", {Mode::ModeTable, Mode::ModeLoaderHex}},
      {"[QRVFLASH][INTELHEX]0810[TABLE]", {Mode::ModeTable, Mode::ModeLoaderHex, Mode::ModeDebugger}},
      {"image of 2024 [QRVFLASH] saved", {Mode::ModeDebugger}},
      {"", {}},
      {"\n", {}},
      {"[qrvflash]\n", {}},
      {"[TABLE ]\n", {}},
      {":10000000000102030405060708090A0B0C0D0E0F78\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyFlashHeader(c.line), c.modes) << "'" << c.line << "'";
}

// The address has to follow the tag directly, but text between the later fields is skipped.
// Numbers are read from their leading digits, so 008 gives 8 and 1x gives 1. A line count of 0 is
// accepted here, unlike a width of 0.
TEST(ParseTableHeader, ReadsAddressWidthAndCount) {
  const struct {
    std::string line;
    std::string addressText;
    int address, width, count;
  } cases[] = {
      {"[TABLE][1000][8][128]\n", "1000", 0x1000, 8, 128},
      {"[TABLE][0000][1][3]", "0000", 0, 1, 3},
      {"[TABLE][FFF0][15][999] trailing text\n", "FFF0", 0xFFF0, 15, 999},
      {"[TABLE][ABCD][008][1x]\n", "ABCD", 0xABCD, 8, 1},  // leading digits count
      {"[TABLE][0200][4][]\n", "0200", 0x200, 4, 0},       // no digits give 0
      {"[TABLE][0200][4][-5]\n", "0200", 0x200, 4, 0},
      {"; header [TABLE][1200][2][10]\n", "1200", 0x1200, 2, 10},
      // W and N are each found at the next "[".
      {"[TABLE][1000] [8] [2]\n", "1000", 0x1000, 8, 2},
      {"[TABLE][1000] width [8] lines [128]\n", "1000", 0x1000, 8, 128},
  };
  for (const auto& c : cases) {
    const TableHeader header = ParseTableHeader(c.line);
    // The message is streamed only when the assertion fails, when error is not null.
    ASSERT_TRUE(header.ok()) << "'" << c.line << "': " << header.error;
    EXPECT_EQ(header.addressText, c.addressText) << c.line;
    EXPECT_EQ(header.address, c.address) << c.line;
    EXPECT_EQ(header.rowWidth, c.width) << c.line;
    EXPECT_EQ(header.lineCount, c.count) << c.line;
  }
}

// The rows go from a broken shape to a bad address, an overlong field and a bad width. The address
// must be exactly four digits from 0-9 and A-F. Width and count may have at most three characters,
// so 0008 is refused for its length although its value would do. The width must then be 1 to 15;
// an empty field or one starting with a space reads as 0 and is refused.
TEST(ParseTableHeader, RefusesWhatLiesOutsideTheFormat) {
  const struct {
    std::string line;
    const char* error;
  } cases[] = {
      {"[INTELHEX]0810\n", kTableHeaderMessage},
      {"[TABLE]\n", kTableHeaderMessage},
      {"[TABLE][1000][8]\n", kTableHeaderMessage},
      {"[TABLE][1000][8][128\n]", kTableHeaderMessage},  // the line ends before the "]"
      {"[TABLE]1000][8][128]\n", kTableHeaderMessage},
      {"[TABLE] [1000][8][128]\n", kTableHeaderMessage},  // the address follows the tag directly
      {"[TABLE][1000] 8] [128]\n", kTableHeaderMessage},
      {"[TABLE][100][8][128]\n", kTableAddressMessage},
      {"[TABLE][10000][8][128]\n", kTableAddressMessage},
      {"[TABLE][10ab][8][128]\n", kTableAddressMessage},
      {"[TABLE][10G0][8][128]\n", kTableAddressMessage},
      {"[TABLE][][8][128]\n", kTableAddressMessage},
      {"[TABLE][1000][0008][128]\n", kTableFieldLengthMessage},
      {"[TABLE][1000][8][1280]\n", kTableFieldLengthMessage},
      {"[TABLE][1000][16][128]\n", kTableWidthMessage},
      {"[TABLE][1000][999][1]\n", kTableWidthMessage},
      {"[TABLE][1000][0][128]\n", kTableWidthMessage},
      {"[TABLE][1000][][128]\n", kTableWidthMessage},
      {"[TABLE][1000][ 8][128]\n", kTableWidthMessage},
  };
  for (const auto& c : cases) EXPECT_STREQ(ParseTableHeader(c.line).error, c.error) << "'" << c.line << "'";
}

// A page is 512 bytes. The start page is address / 512, and the end page adds the whole pages in
// width * count. For FE00 with 15 * 999 = 14985 bytes, the start is 7F, 14985 / 512 gives 29 or
// 1D, and the end is 9C. The width of 200 shows that no range is checked here; ParseTableHeader
// does that.
TEST(TableEraseRequest, StartAndEndPageThenLfCr) {
  const struct {
    int address, width, count;
    std::string request;
  } cases[] = {
      {0x1000, 8, 128, "*080A\n\r"},                                  // 1024 bytes: two pages on from page 08
      {0x0000, 1, 3, "*0000\n\r"},     {0x11F0, 2, 16, "*0808\n\r"},  // 32 bytes count no whole page
      {0xFE00, 15, 999, "*7F9C\n\r"},  {0x0000, 0, 0, "*0000\n\r"},
      {0xFFFF, 200, 999, "*7F05\n\r"},  // end page taken modulo 256
  };
  for (const auto& c : cases) {
    // Stream flags stay set, so std::dec is needed to print width and count in decimal after the
    // hex address.
    EXPECT_EQ(TableEraseRequest(c.address, c.width, c.count), c.request)
        << std::hex << c.address << std::dec << " " << c.width << " " << c.count;
  }
}

// This request carries no line end, unlike the table's. In "[INTELHEX]081\n" the LF does not count
// as the fourth character, so the line is refused and the request stays empty.
TEST(LoaderHexEraseRequest, StarAndTheFourCharactersAfterTheTag) {
  const struct {
    std::string line;
    const char* error;
    std::string request;
  } cases[] = {
      {"[INTELHEX]0810\n", nullptr, "*0810"},
      {"[INTELHEX]08107 and more", nullptr, "*0810"},
      {"[INTELHEX]ab!?", nullptr, "*ab!?"},  // passed on uninterpreted
      {"[INTELHEX]081\n", kLoaderHexEraseMessage, ""},
      {"[INTELHEX]", kLoaderHexEraseMessage, ""},
      {"[QRVFLASH]0810", kLoaderHexEraseMessage, ""},
  };
  for (const auto& c : cases) {
    const LoaderHexErase erase = LoaderHexEraseRequest(c.line);
    // EXPECT_STREQ takes two null pointers as equal, so one check covers both the accepted rows
    // and the refused ones.
    EXPECT_STREQ(erase.error, c.error) << "'" << c.line << "'";
    EXPECT_EQ(erase.request, c.request) << "'" << c.line << "'";
  }
}

}  // namespace
