// Debugger and loader hex images of any bytes, read line by line as the flash tool reads
// them: lines stay within their limit and records never read past their line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "flash/hex_record.h"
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

  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  ImageLineReader reader(file);
  for (;;) {
    const ImageLine line = reader.ReadLine();
    if (line.status == LineReadStatus::EndOfFile || line.status == LineReadStatus::ReadError) break;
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
  std::fclose(file);
  return 0;
}
