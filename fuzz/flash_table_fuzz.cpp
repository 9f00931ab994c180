// Table images of any bytes: the header, the erase requests and the conversion of the
// data lines must hold to their formats and stay inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "flash/image_header.h"
#include "flash/table_conversion.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Holds only for characters that IsUpperHexDigit accepts, so callers check the digits first; 'B'
// gives 11.
int HexValue(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// The next line of `input` with its LF, taken off the front.
std::string_view TakeLine(std::string_view& input) {
  // A last line without LF is taken whole. Non-empty input always loses at least one character,
  // which is what ends the caller's loop.
  const std::size_t end = input.find('\n');
  const std::size_t length = end == std::string_view::npos ? input.size() : end + 1;
  const std::string_view line = input.substr(0, length);
  input.remove_prefix(length);
  return line;
}

void CheckRecord(std::string_view record, int width) {
  const std::size_t digits = 10 + 4 * static_cast<std::size_t>(width);  // count to checksum
  // The colon, CR and LF add three characters to the digits: width 8 gives 42 digits and 45
  // characters. This comes first because the indexing below relies on the length.
  Check(record.size() == 13 + 4 * static_cast<std::size_t>(width));
  Check(record[0] == ':' && record.substr(record.size() - 2) == "\r\n");
  int sum = 0;
  for (std::size_t i = 1; i < 1 + digits; i += 2) {
    Check(IsUpperHexDigit(record[i]) && IsUpperHexDigit(record[i + 1]));
    sum += HexValue(record[i]) * 16 + HexValue(record[i + 1]);
  }
  // The checksum's own pair is in the sum, so all the bytes together must wrap to zero.
  Check(sum % 256 == 0);
  // A record joins two table rows, so width 8 must show the count 10 hex, which is 16.
  Check(HexValue(record[1]) * 16 + HexValue(record[2]) == 2 * width);
  Check(record.substr(7, 2) == "00");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view firstLine = TakeLine(input);
  Check(ClassifyFlashHeader(firstLine).size() <= 3);
  const LoaderHexErase erase = LoaderHexEraseRequest(firstLine);
  Check(erase.ok() ? erase.request.size() == 5 : erase.request.empty());

  const TableHeader header = ParseTableHeader(firstLine);
  if (!header.ok()) return 0;
  Check(header.addressText.size() == 4 && header.address >= 0 && header.address <= 0xFFFF);
  Check(header.rowWidth >= 1 && header.rowWidth <= kMaxTableRowWidth);
  Check(header.lineCount >= 0 && header.lineCount <= 999);
  Check(TableEraseRequest(header.address, header.rowWidth, header.lineCount).size() == 7);

  TableConversion table = StartTableConversion(header);
  // The address the next record must carry; it moves on only when a record is ready, not with each
  // line.
  int address = header.address, dataLines = 0;
  while (!input.empty()) {
    const std::string_view line = TakeLine(input);
    const TableFeedResult result = TableFeedLine(table, line);
    if (result.status == TableFeedStatus::FormatError) {
      Check(result.error != nullptr);
      break;
    }
    if (result.status == TableFeedStatus::RecordReady) {
      CheckRecord(result.record, header.rowWidth);
      // CheckRecord has already proved the length and the digits, so these four can be read
      // directly.
      Check(HexValue(result.record[3]) * 4096 + HexValue(result.record[4]) * 256 + HexValue(result.record[5]) * 16 +
                HexValue(result.record[6]) ==
            address);
      address += 2 * header.rowWidth;
      // One past FFFF is allowed here, because a record may end on the last address; FFF0 with
      // width 8 gives exactly 0x10000.
      Check(address <= 0x10000);
    }
    // Counted before the check, so that the bytes of the line just fed are covered by its own row.
    if (line.starts_with("db ")) ++dataLines;
    Check(table.loadedBytes <= dataLines * header.rowWidth);
  }
  return 0;
}
