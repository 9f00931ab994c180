/*
 * Finds the image kinds named on a file's first line and turns the table or loader hex fields into
 * the erase request sent to the box. The tags are searched for independently, so one line can name
 * several kinds. A refusal comes back in the result's error pointer with the other fields empty or
 * zero, so ok() has to be tested before they are used.
 */
#include "flash/image_header.h"

#include <algorithm>
#include <cstdint>

#include "flash/hex_text.h"
#include "flash/image_messages.h"

namespace {

// Keeps fields to 999 at most, so LeadingDecimal cannot overflow.
constexpr std::size_t kMaxDecimalField = 3;

// Stops at the first character that is not a digit: "12x" gives 12, "x12" gives 0.
int LeadingDecimal(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The text of the bracketed field that opens at `pos` (or, with `skipToOpen`, at the next
// "[" from `pos`), moving `pos` past its "]".
bool TakeBracketedField(std::string_view line, std::size_t& pos, std::string_view& field, bool skipToOpen) {
  // With no further "[" this sets `pos` to npos, which the size test on the next line refuses.
  if (skipToOpen) pos = line.find('[', pos);
  if (pos >= line.size() || line[pos] != '[') return false;
  const std::size_t close = line.find(']', pos + 1);
  if (close == std::string_view::npos) return false;
  // For "[0400]" at 0 the close is at 5, the field is the 4 characters from 1, and `pos` becomes
  // 6.
  field = line.substr(pos + 1, close - pos - 1);
  pos = close + 1;
  return true;
}

TableHeader RefusedHeader(const char* error) {
  TableHeader header;
  header.error = error;
  return header;
}

}  // namespace

std::vector<FlashFileMode> ClassifyFlashHeader(std::string_view firstLine) {
  std::vector<FlashFileMode> found;
  if (firstLine.find(kTableTag) != std::string_view::npos) found.push_back(FlashFileMode::ModeTable);
  if (firstLine.find(kLoaderHexTag) != std::string_view::npos) found.push_back(FlashFileMode::ModeLoaderHex);
  if (firstLine.find(kDebuggerTag) != std::string_view::npos) found.push_back(FlashFileMode::ModeDebugger);
  return found;
}

TableHeader ParseTableHeader(std::string_view firstLine) {
  const std::string_view line = LineContent(firstLine);
  const std::size_t tag = line.find(kTableTag);
  if (tag == std::string_view::npos) return RefusedHeader(kTableHeaderMessage);
  // The address follows the tag directly; W and N are each at the next "[".
  std::size_t pos = tag + std::string_view(kTableTag).size();
  std::string_view addressField, widthField, countField;
  if (!TakeBracketedField(line, pos, addressField, false) || !TakeBracketedField(line, pos, widthField, true) ||
      !TakeBracketedField(line, pos, countField, true)) {
    return RefusedHeader(kTableHeaderMessage);
  }
  // HexByteAt reads a bad digit as 0, so without this test a mistyped address would quietly become
  // another one.
  if (addressField.size() != 4 || !std::all_of(addressField.begin(), addressField.end(), IsUpperHexDigit)) {
    return RefusedHeader(kTableAddressMessage);
  }
  if (widthField.size() > kMaxDecimalField || countField.size() > kMaxDecimalField) {
    return RefusedHeader(kTableFieldLengthMessage);
  }
  TableHeader header;
  header.addressText = std::string(addressField);
  header.address = HexByteAt(addressField, 0) * 256 + HexByteAt(addressField, 2);
  header.rowWidth = LeadingDecimal(widthField);
  header.lineCount = LeadingDecimal(countField);
  // A width field with no leading digits arrives here as 0 and is refused; a line count of 0 is
  // accepted.
  if (header.rowWidth < 1 || header.rowWidth > kMaxTableRowWidth) return RefusedHeader(kTableWidthMessage);
  return header;
}

std::string TableEraseRequest(int address, int rowWidth, int lineCount) {
  constexpr int kPageShift = 9;  // flash pages of 512 bytes
  const std::int64_t firstPage = address >> kPageShift;
  // Address 0x1200, width 15 and 100 lines: the first page is 9, 1500 bytes shift down to 2, the
  // end page is 11, and the request starts "*090B".
  const std::int64_t endPage = firstPage + ((static_cast<std::int64_t>(rowWidth) * lineCount) >> kPageShift);
  std::string request = "*";
  AppendHexByte(request, static_cast<std::uint8_t>(firstPage & 0xFF));
  // Values from a parsed header fit one byte: page 0x7F at most, plus 14985 >> 9 = 29, is 0x9C.
  AppendHexByte(request, static_cast<std::uint8_t>(endPage & 0xFF));
  request += "\n\r";
  return request;
}

LoaderHexErase LoaderHexEraseRequest(std::string_view firstLine) {
  constexpr std::size_t kEraseCharacters = 4;
  const std::string_view line = LineContent(firstLine);
  const std::size_t tag = line.find(kLoaderHexTag);
  LoaderHexErase erase;
  // Set ahead of the checks so that both early returns are refusals; cleared once the 4 characters
  // are known to be there.
  erase.error = kLoaderHexEraseMessage;
  if (tag == std::string_view::npos) return erase;
  const std::size_t start = tag + std::string_view(kLoaderHexTag).size();
  if (line.size() < start + kEraseCharacters) return erase;
  erase.error = nullptr;
  erase.request = "*" + std::string(line.substr(start, kEraseCharacters));
  return erase;
}
