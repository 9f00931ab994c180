#include "flash/image_span.h"

#include <algorithm>

#include "flash/hex_record.h"
#include "flash/image_header.h"
#include "flash/image_line_reader.h"

namespace flash {
namespace {

constexpr unsigned long kAddressSpace = 0x10000;

AddressSpan TableSpan(const std::string& firstLine) {
  const TableHeader header = ParseTableHeader(firstLine);
  if (!header.ok()) return {};
  const auto first = static_cast<unsigned long>(header.address);
  const auto bytes = static_cast<unsigned long>(header.rowWidth) * static_cast<unsigned long>(header.lineCount);
  // A row width of 16 and 32 lines at 0x0100 make 512 bytes, so the span runs from 0x0100 to
  // 0x0300.
  return {first, std::min(kAddressSpace, first + bytes)};
}

// Where the data records load; records the load would refuse end the reading.
AddressSpan LoaderHexSpan(ImageLineReader& reader) {
  // Starts inverted so that the first data record sets both ends through min and max. If no record
  // does, first stays above end and the default span is returned.
  AddressSpan span{kAddressSpace, 0};
  for (ImageLine line = reader.ReadLine(); line.status == LineReadStatus::Line; line = reader.ReadLine()) {
    const DebuggerRecord record = ParseRecordForDebugger(line.text);
    if (!record.ok()) break;
    if (!record.isData || record.count == 0) continue;
    const auto address = static_cast<unsigned long>(record.address);
    span.first = std::min(span.first, address);
    span.end = std::max(span.end, std::min(kAddressSpace, address + static_cast<unsigned long>(record.count)));
  }
  return span.first < span.end ? span : AddressSpan{};
}

}  // namespace

AddressSpan ImageAddressSpan(std::string_view imageText) {
  ImageLineReader reader(imageText);
  const ImageLine first = reader.ReadLine();
  if (first.status != LineReadStatus::Line) return {};
  // The last tag found decides how the lines are read, as in the load.
  const std::vector<FlashFileMode> modes = ClassifyFlashHeader(first.text);
  const FlashFileMode mode = modes.empty() ? FlashFileMode::ModeNone : modes.back();
  switch (mode) {
    case FlashFileMode::ModeTable:
      return TableSpan(first.text);
    case FlashFileMode::ModeLoaderHex:
      return LoaderHexSpan(reader);
    case FlashFileMode::ModeDebugger:
    case FlashFileMode::ModeNone:
      break;
  }
  return {};
}

}  // namespace flash
