// Turning the data lines of a table image into Intel HEX records, two lines a record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "flash/image_header.h"

// ":", count, address, type, 4 x W data digits, checksum, CR LF: 13 + 4 x W characters.
inline constexpr std::size_t kTableRecordLineSize = 13 + 4 * kMaxTableRowWidth + 1;

struct TableConversion {
  std::array<char, kTableRecordLineSize> recordLine{};  // the record under construction
  int rowState = 0;           // 0 before the first record, then 1 or 2: the half the next data line fills
  int address = 0;            // where the record under construction loads
  int rowWidth = 0;           // W
  std::uint8_t checksum = 0;  // running sum of the record's bytes
  int loadedBytes = 0;        // bytes taken from the file, a dropped last half included
};

// A conversion of the lines that follow `header` (which must be sound).
TableConversion StartTableConversion(const TableHeader& header);

enum class TableFeedStatus { NeedMoreLines, RecordReady, FormatError };

struct TableFeedResult {
  TableFeedStatus status = TableFeedStatus::NeedMoreLines;
  std::string record;           // RecordReady: 13 + 4 x W characters, CR LF included
  const char* error = nullptr;  // FormatError: the text to show
};

// Feeds the next line after the header. The first line fed is skipped. A "db '" line
// gives the W characters after the prefix as bytes, a "db %" line the byte of its two hex
// digits followed by W - 1 zero bytes. After a RecordReady the record line already holds
// the next record's head (see TableRecordAddressText). A first half still pending at the
// end of the file is dropped; its bytes stay counted.
TableFeedResult TableFeedLine(TableConversion& table, std::string_view line);

// Characters 3 to 6 of the record line: the address of the record under construction,
// once the first line has been fed.
std::string_view TableRecordAddressText(const TableConversion& table);
