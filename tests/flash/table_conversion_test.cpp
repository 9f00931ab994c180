/*
 * Turns table text into Intel HEX records one fed line at a time and checks what comes back. A
 * parsed or hand-built header starts a TableConversion, which then goes to TableFeedLine with one
 * line after another. The first line after the header is skipped, and the data lines then pair up
 * into records of twice the row width. The conversion carries its state from call to call, so
 * lines must be fed in file order. Convert wraps that loop for tests that need only the outcome,
 * while the others step through it to check each result.
 */
#include "flash/table_conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flash/image_header.h"
#include "flash/image_messages.h"

namespace {

struct Converted {
  std::vector<std::string> records;
  // Null as long as no line was refused, which tells a table that merely ended from one that was
  // stopped.
  const char* error = nullptr;
  int loadedBytes = 0;
};

// Feeds the lines after `header` until the first error; the first line is the skipped one.
Converted Convert(const std::string& header, const std::vector<std::string>& lines) {
  const TableHeader parsed = ParseTableHeader(header);
  // A refused header is reported but does not end the test, so later mismatches may only follow
  // from this one.
  EXPECT_TRUE(parsed.ok()) << header;
  TableConversion table = StartTableConversion(parsed);
  Converted out;
  for (const std::string& line : lines) {
    const TableFeedResult result = TableFeedLine(table, line);
    if (result.status == TableFeedStatus::FormatError) {
      out.error = result.error;
      break;
    }
    if (result.status == TableFeedStatus::RecordReady) out.records.push_back(result.record);
  }
  // Taken after the loop, so a refused line still leaves the count and the records finished before
  // it.
  out.loadedBytes = table.loadedBytes;
  return out;
}

// The 8-bit sum of every byte of an Intel HEX record, checksum included: 0 when it is sound.
int RecordSum(const std::string& record) {
  int sum = 0;
  // Starts past the colon and stops before the CR LF, so the record must end in both. For
  // :0200000041427B the sum is 02 + 41 + 42 + 7B = 100 hex, whose low byte is 0.
  for (std::size_t i = 1; i + 1 < record.size() - 2; i += 2) sum += std::stoi(record.substr(i, 2), nullptr, 16);
  return sum & 0xFF;
}

TEST(TableFeedLine, OneRecordOfTwoLinesAndTheOddLastLineCounted) {
  TableConversion table = StartTableConversion(ParseTableHeader("[TABLE][0000][1][3]\n"));
  const struct {
    std::string line;
    TableFeedStatus status;
    std::string record;
  } steps[] = {
      {"anything at all\n", TableFeedStatus::NeedMoreLines, ""},
      {"db 'A'\n", TableFeedStatus::NeedMoreLines, ""},
      {"db %42\n", TableFeedStatus::RecordReady,
       ":020000004142"
       "7B"
       "\r\n"},
      {"db 'Q'\n", TableFeedStatus::NeedMoreLines, ""},
  };
  for (const auto& step : steps) {
    const TableFeedResult result = TableFeedLine(table, step.line);
    EXPECT_EQ(result.status, step.status) << step.line;
    EXPECT_EQ(result.record, step.record) << step.line;
    EXPECT_EQ(result.error, nullptr) << step.line;
  }
  // One byte from each of the three data lines; the last has no partner, so it is counted without
  // reaching a record.
  EXPECT_EQ(table.loadedBytes, 3);
}

TEST(TableFeedLine, RecordsOfSixteenBytesAtRisingAddresses) {
  TableConversion table = StartTableConversion(ParseTableHeader("[TABLE][1000][8][128]\n"));
  ASSERT_EQ(TableFeedLine(table, "; bytes\n").status, TableFeedStatus::NeedMoreLines);
  EXPECT_EQ(TableRecordAddressText(table), "1000");
  int records = 0;
  for (int line = 0; line < 128; ++line) {
    // The quoted text of the second form is only seven characters long, so its closing quote is
    // taken as the eighth byte. The B0 byte, the semicolon and the blank are data too.
    const TableFeedResult result = TableFeedLine(table, line % 3 ? "db 'ABCDEFGH'\n" : "db 'abc\xB0;= '\n");
    if (result.status != TableFeedStatus::RecordReady) {
      ASSERT_EQ(result.status, TableFeedStatus::NeedMoreLines);
      continue;
    }
    char address[5];
    std::snprintf(address, sizeof address, "%04X", 0x1000 + 16 * records);
    const std::string& record = result.record;
    // Colon 1, count 2, address 4, type 2, sixteen data bytes as 32 digits, checksum 2 and CR LF 2
    // make 45.
    ASSERT_EQ(record.size(), 45u);
    EXPECT_EQ(record.substr(0, 9), std::string(":10") + address + "00") << record;
    EXPECT_EQ(record.substr(43), "\r\n");
    EXPECT_EQ(RecordSum(record), 0) << record;
    ++records;
    // Once a record is out, the address text already names the next one: 1010 after the first,
    // 1400 after the last.
    std::snprintf(address, sizeof address, "%04X", 0x1000 + 16 * records);
    EXPECT_EQ(TableRecordAddressText(table), address);
  }
  EXPECT_EQ(records, 64);
  EXPECT_EQ(table.loadedBytes, 1024);
}

TEST(TableFeedLine, DataOfEachLineKind) {
  const struct {
    std::string header;
    std::vector<std::string> lines;
    std::string record;
    // Counts bytes the lines spell out, not the zero fill: "db %41" and 'WXYZ' at width 4 give 1 +
    // 4 = 5, though the record holds 8.
    int loadedBytes;
  } cases[] = {
      // A "db %" half is its byte and zero bytes.
      {"[TABLE][0000][4][2]",
       {"", "db %41\n", "db 'WXYZ'\n"},
       ":08000000"
       "41000000"
       "5758595A"
       "55\r\n",
       5},
      {"[TABLE][0000][4][2]",
       {"", "db 'WXYZ'", "db %C3"},
       ":08000000"
       "5758595A"
       "C3000000"
       "D3\r\n",
       5},
      // Characters after the W taken are ignored, the closing quote too; each character's
      // code is one byte, a quote and the high half of the code page included.
      {"[TABLE][2A00][2][2]",
       {"", "db 'ab' ; comment\n", "db ''\xFF\n"},
       ":042A0000"
       "6162"
       "27FF"
       "E9\r\n",
       4},
      // A CR kept inside a line is a character like any other.
      {"[TABLE][0000][1][2]",
       {"", "db '\r'\n", "db '\r\n"},
       ":02000000"
       "0D0D"
       "E4\r\n",
       2},
  };
  for (const auto& c : cases) {
    const Converted out = Convert(c.header, c.lines);
    // Any count but one compares as an empty string, so a missing record fails the check instead
    // of indexing an empty vector.
    EXPECT_EQ(out.records.size() == 1 ? out.records[0] : "", c.record) << c.header << " " << c.lines[1];
    EXPECT_EQ(out.loadedBytes, c.loadedBytes) << c.header << " " << c.lines[1];
  }
}

TEST(TableFeedLine, RefusesDataLinesOutsideTheFormat) {
  const struct {
    std::string line;
    const char* error;
  } cases[] = {
      {" db 'ABC'\n", kTablePrefixMessage},  // a blank before the prefix
      {"DB 'ABC'\n", kTablePrefixMessage},
      {"db \"ABC\"\n", kTablePrefixMessage},
      {"\n", kTablePrefixMessage},
      {"", kTablePrefixMessage},
      {"db 'AB\n", kTableQuotedLineShortMessage},
      {"db 'A\nBC\n", kTableQuotedLineShortMessage},
      {"db '", kTableQuotedLineShortMessage},
      {"db %4\n", kTablePercentDigitsMessage},
      {"db %", kTablePercentDigitsMessage},
      // The box is never sent a byte the file does not spell out.
      {"db %4a\n", kTablePercentDigitsMessage},
      {"db %zz\n", kTablePercentDigitsMessage},
      {"db % 4\n", kTablePercentDigitsMessage},
  };
  for (const auto& c : cases) {
    // The faulty line as first half, and as second half after a sound one.
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{"skipped\n", c.line}, std::vector<std::string>{"skipped\n", "db 'XYZ'\n", c.line}}) {
      const Converted out = Convert("[TABLE][0000][3][2]\n", lines);
      EXPECT_STREQ(out.error, c.error) << "'" << c.line << "' as line " << lines.size();
      // Holds for the second form as well: the sound first half must not come out as a record of
      // its own when its partner is refused.
      EXPECT_TRUE(out.records.empty());
    }
  }
}

TEST(TableFeedLine, SecondLineIsNeverRead) {
  // The first line would fail the prefix check if it were parsed. Neither the header nor the data
  // lines here have a line end, which is accepted.
  const Converted out = Convert("[TABLE][0000][1][2]", {" not a data line\n", "db 'A'", "db 'B'"});
  EXPECT_EQ(out.error, nullptr);
  ASSERT_EQ(out.records.size(), 1u);
}

TEST(TableFeedLine, RecordsStayInsideTheAddressSpace) {
  const struct {
    std::string header;
    // A record must fit whole: at FFF8 with width 8 the first half would end at FFFF, but the pair
    // needs 16 bytes and would run to 10007, so none comes out.
    std::size_t records;  // before the refusal
  } cases[] = {
      {"[TABLE][FFF0][8][4]", 1},  // FFF0 to FFFF fits; the next would start past FFFF
      {"[TABLE][FFF8][8][2]", 0},
      {"[TABLE][FFFE][1][2]", 1},
  };
  // Serves all three widths, since characters beyond the width are ignored; at width 1 each line
  // gives just its A.
  const std::vector<std::string> lines = {"", "db 'ABCDEFGH'", "db 'ABCDEFGH'", "db 'ABCDEFGH'", "db 'ABCDEFGH'"};
  for (const auto& c : cases) {
    const Converted out = Convert(c.header, lines);
    EXPECT_EQ(out.records.size(), c.records) << c.header;
    EXPECT_STREQ(out.error, kTablePastEndMessage) << c.header;
  }
}

TEST(TableFeedLine, WidthTheRecordLineCannotHoldIsRefused) {
  TableHeader header;
  // Set by hand, without ParseTableHeader, so that the feeding step's own width check is what gets
  // tested.
  header.rowWidth = kMaxTableRowWidth + 1;
  TableConversion table = StartTableConversion(header);
  // Calls TableFeedLine directly because Convert stops at the first error. Here even the line
  // normally skipped is refused, and feeding on does not clear the error.
  for (const char* line : {"skipped\n", "db 'ABCDEFGHIJKLMNOP'\n", "db 'ABCDEFGHIJKLMNOP'\n"}) {
    const TableFeedResult result = TableFeedLine(table, line);
    EXPECT_EQ(result.status, TableFeedStatus::FormatError);
    EXPECT_STREQ(result.error, kTableWidthMessage);
  }
}

}  // namespace
