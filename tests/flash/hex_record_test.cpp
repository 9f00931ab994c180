/*
 * Checks how hex record lines are read and written, using tables of text and bytes.
 * ParseRecordForDebugger turns a line into a count, an address, data and either no error or a
 * message; FormatDumpRecord turns an address and a 16-byte block into one line. The last test
 * sends blocks through both, so the two must agree on columns and on the case of the digits.
 */
#include "flash/hex_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/image_messages.h"

namespace {

TEST(ParseRecordForDebugger, ReadsCountAddressTypeAndData) {
  const struct {
    std::string line;
    int count, address;
    std::string addressText;
    // Data bytes are filled in whatever the type says, as the rows with types 04 and " 0" show, so
    // a caller has to look at isData before programming them.
    bool isData;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {":0300300002337A1E\n", 3, 0x0030, "0030", true, {0x02, 0x33, 0x7A}},
      {":020000040001F9\n", 2, 0x0000, "0000", false, {0x00, 0x01}},  // type 04: counted, not programmed
      {":00000001FF\n", 0, 0x0000, "0000", false, {}},
      {":00000001FF", 0, 0x0000, "0000", false, {}},
      {":02abcd00FFEE00\n", 2, 0x0000, "abcd", true, {0xFF, 0xEE}},  // small letters read 0
      {":02ABCD00ffee00\n", 2, 0xABCD, "ABCD", true, {0x00, 0x00}},
      {":02FFF000A1B2\n", 2, 0xFFF0, "FFF0", true, {0xA1, 0xB2}},    // the checksum is never needed
      {":02000000A1B2FF\n", 2, 0x0000, "0000", true, {0xA1, 0xB2}},  // nor checked
      {"?01123400C3 anything\n", 1, 0x1234, "1234", true, {0xC3}},   // nor the record mark
      {":011234 0C3\n", 1, 0x1234, "1234", false, {0xC3}},           // only "00" is data
      {":0g000000\n", 0, 0x0000, "0000", true, {}},                  // a count of 0g reads 0
      // A blank line, as editors leave after the end record, loads as nothing.
      {"", 0, 0x0000, "", false, {}},
      {"\n", 0, 0x0000, "", false, {}},
      {" \t\r\n", 0, 0x0000, "", false, {}},
  };
  for (const auto& c : cases) {
    const DebuggerRecord record = ParseRecordForDebugger(c.line);
    ASSERT_TRUE(record.ok()) << c.line;
    EXPECT_EQ(record.count, c.count) << c.line;
    EXPECT_EQ(record.address, c.address) << c.line;
    EXPECT_EQ(record.addressText, c.addressText) << c.line;
    EXPECT_EQ(record.isData, c.isData) << c.line;
    EXPECT_EQ(record.data, c.data) << c.line;
  }
}

// A line that is not blank needs nine characters for mark, count, address and type, then two
// digits for each counted byte, all before the line end. ":0000000" has eight, ":030030000233"
// counts three bytes and holds two, and the digits after the LF in ":03003000\n02337A" do not make
// up for the missing ones.
TEST(ParseRecordForDebugger, RefusesALineWithoutItsData) {
  for (const std::string line :
       {":0000000\n", " :1\n", ":10000000", ":030030000233\n", ":03003000\n02337A", ":FF00000000\n"}) {
    const DebuggerRecord record = ParseRecordForDebugger(line);
    EXPECT_STREQ(record.error, kRecordTooShortMessage) << "'" << line << "'";
    EXPECT_EQ(record.count, 0) << line;
    EXPECT_TRUE(record.data.empty()) << line;
  }
}

// The checksum is the two's complement of the low byte of the sum over count, address, type and
// data. For FFF0 that is 10 + FF + F0 + 00 + 16 * FF = 11EF, and 100 - EF = 11.
TEST(FormatDumpRecord, SixteenBytesWithTheirChecksum) {
  const struct {
    std::uint16_t address;
    DumpBlock data;
    std::string record;
  } cases[] = {
      {0x0000,
       {},
       ":10000000"
       "00000000000000000000000000000000"
       "F0"},
      {0x0100,
       {0x21, 0x46, 0x01, 0x36, 0x01, 0x21, 0x47, 0x01, 0x36, 0x00, 0x7E, 0xFE, 0x09, 0xD2, 0x19, 0x01},
       ":10010000"
       "214601360121470136007EFE09D21901"
       "40"},
      {0xFFF0,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       ":10FFF000"
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
       "11"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDumpRecord(c.address, c.data), c.record);
}

TEST(FormatDumpRecord, ReadsBackThroughTheDebuggerParser) {
  // 8000 and FFF0 have the top bit set, so an address that was sign-extended on the way back would
  // not compare equal.
  for (const std::uint16_t address : {0x0000, 0x1230, 0x8000, 0xFFF0}) {
    DumpBlock data;
    // A step of 37 is odd, so the 16 bytes of a block all differ modulo 256 and a swapped or
    // shifted byte shows.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(address * 7 + i * 37);
    const std::string line = FormatDumpRecord(address, data) + "\n";
    // 1 mark + 2 count + 4 address + 2 type + 32 data + 2 checksum = 43 characters, and the LF
    // added here makes 44.
    EXPECT_EQ(line.size(), 44u);
    const DebuggerRecord record = ParseRecordForDebugger(line);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.count, 16);
    EXPECT_EQ(record.address, address);
    EXPECT_TRUE(record.isData);
    EXPECT_EQ(record.data, std::vector<std::uint8_t>(data.begin(), data.end()));
  }
}

}  // namespace
