#include "flash/table_conversion.h"

#include "flash/hex_text.h"
#include "flash/image_messages.h"

namespace {

constexpr std::size_t kDataStart = 9;  // after ":", count, address and type
constexpr int kAddressSpace = 0x10000;
constexpr std::string_view kQuotedPrefix = "db '";
constexpr std::string_view kPercentPrefix = "db %";

// Writes ":", the count 2 x W, the address and the type 00, and restarts the checksum
// with their bytes.
void StartRecord(TableConversion& table) {
  const auto count = static_cast<std::uint8_t>(2 * table.rowWidth);
  const auto high = static_cast<std::uint8_t>((table.address >> 8) & 0xFF);
  const auto low = static_cast<std::uint8_t>(table.address & 0xFF);
  char* line = table.recordLine.data();
  line[0] = ':';
  PutHexByte(line + 1, count);
  PutHexByte(line + 3, high);
  PutHexByte(line + 5, low);
  PutHexByte(line + 7, 0x00);
  table.checksum = static_cast<std::uint8_t>(count + high + low);
}

void PutDataByte(TableConversion& table, std::size_t position, std::uint8_t value) {
  PutHexByte(table.recordLine.data() + kDataStart + 2 * position, value);
  table.checksum = static_cast<std::uint8_t>(table.checksum + value);
}

TableFeedResult Refused(const char* error) {
  TableFeedResult result;
  result.status = TableFeedStatus::FormatError;
  result.error = error;
  return result;
}

// One data line into the half `rowState` names; nullptr when it fitted.
const char* FillHalf(TableConversion& table, std::string_view line) {
  const auto width = static_cast<std::size_t>(table.rowWidth);
  const std::size_t first = static_cast<std::size_t>(table.rowState - 1) * width;
  if (line.starts_with(kQuotedPrefix)) {
    if (line.size() < kQuotedPrefix.size() + width) return kTableQuotedLineShortMessage;
    for (std::size_t k = 0; k < width; ++k) {
      PutDataByte(table, first + k, static_cast<std::uint8_t>(line[kQuotedPrefix.size() + k]));
    }
    table.loadedBytes += table.rowWidth;
    return nullptr;
  }
  if (line.starts_with(kPercentPrefix)) {
    // A byte the file does not spell out in upper-case hex is not guessed at.
    if (!IsHexByteAt(line, kPercentPrefix.size())) return kTablePercentDigitsMessage;
    PutDataByte(table, first, HexByteAt(line, kPercentPrefix.size()));
    // The rest of the half holds zero bytes rather than whatever was there before.
    for (std::size_t k = 1; k < width; ++k) PutDataByte(table, first + k, 0x00);
    table.loadedBytes += 1;
    return nullptr;
  }
  return kTablePrefixMessage;
}

}  // namespace

TableConversion StartTableConversion(const TableHeader& header) {
  TableConversion table;
  table.address = header.address;
  table.rowWidth = header.rowWidth;
  return table;
}

TableFeedResult TableFeedLine(TableConversion& table, std::string_view line) {
  if (table.rowWidth < 1 || table.rowWidth > kMaxTableRowWidth) return Refused(kTableWidthMessage);
  const std::string_view content = LineContent(line);
  if (table.rowState == 1 || table.rowState == 2) {
    if (const char* error = FillHalf(table, content)) return Refused(error);
    ++table.rowState;
  }
  if (table.rowState == 0) {
    // The line after the header is skipped; the first record starts here.
    StartRecord(table);
    table.rowState = 1;
    return {};
  }
  if (table.rowState != 3) return {};

  const int recordBytes = 2 * table.rowWidth;
  if (table.address + recordBytes > kAddressSpace) return Refused(kTablePastEndMessage);
  char* end = table.recordLine.data() + kDataStart + 2 * static_cast<std::size_t>(recordBytes);
  PutHexByte(end, static_cast<std::uint8_t>(0 - table.checksum));
  end[2] = '\r';
  end[3] = '\n';
  TableFeedResult result;
  result.status = TableFeedStatus::RecordReady;
  result.record.assign(table.recordLine.data(), end + 4);

  table.address += recordBytes;
  StartRecord(table);
  table.rowState = 1;
  return result;
}

std::string_view TableRecordAddressText(const TableConversion& table) {
  return std::string_view(table.recordLine.data() + 3, 4);
}
