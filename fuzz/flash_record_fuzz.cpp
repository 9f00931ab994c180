// Debugger and loader hex images of any bytes, read line by line as the flash tool reads
// them: lines stay within their limit, records never read past their line, and a record
// the check lets through reads back whole, below FFFF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "flash/hex_record.h"
#include "flash/hex_text.h"
#include "flash/image_check.h"
#include "flash/image_line_reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRecord(std::string_view line, std::size_t maxCount) {
  const DebuggerRecord record = ParseRecordForDebugger(line);
  if (!record.ok()) {
    Check(record.count == 0 && record.data.empty());
    return;
  }
  Check(record.data.size() == static_cast<std::size_t>(record.count));
  Check(static_cast<std::size_t>(record.count) <= maxCount);
  // A blank line is the only record without an address.
  Check(record.address >= 0 && record.address <= 0xFFFF);
  Check(record.addressText.size() == 4 || (record.addressText.empty() && record.count == 0 && !record.isData));
  if (CheckRecordLine(line) == nullptr) {
    Check(record.ok() && record.address + record.count <= 0x10000);
    const std::string_view content = LineContent(line);
    Check(content.size() == 11 + 2 * static_cast<std::size_t>(record.count) + (content.ends_with('\r') ? 1 : 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The whole input as one line, whatever its length.
  CheckRecord(std::string_view(reinterpret_cast<const char*>(data), size), 255);

  // A dump record reads back as written.
  if (size >= 2 + kDumpRecordBytes) {
    DumpBlock block;
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = data[2 + i];
    const auto address = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const DebuggerRecord record = ParseRecordForDebugger(FormatDumpRecord(address, block));
    Check(record.ok() && record.isData && record.address == address && record.count == kDumpRecordBytes);
    for (std::size_t i = 0; i < block.size(); ++i) Check(record.data[i] == block[i]);
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* tag : {"[QRVFLASH]\n", "[INTELHEX]0000\n"}) {
    // A debugger image passes only with its end record last.
    const std::string image = tag + std::string(text);
    if (flash::CheckImageText(image).empty() && tag[1] == 'Q') {
      Check(image.find(kEndRecord) != std::string::npos);
    }
  }
  ImageLineReader reader(text);
  for (;;) {
    const ImageLine line = reader.ReadLine();
    if (line.status == LineReadStatus::EndOfFile) break;
    if (line.status == LineReadStatus::TooLong) {
      Check(line.error != nullptr);
      continue;
    }
    const std::size_t lineEnd = line.text.find('\n');
    Check(lineEnd == std::string::npos || lineEnd == line.text.size() - 1);
    Check(line.text.size() - (lineEnd == std::string::npos ? 0 : 1) <= kMaxImageLineLength);
    // 58 characters hold the head and at most 24 data bytes.
    CheckRecord(line.text, (kMaxImageLineLength - 9) / 2);
  }
  return 0;
}
