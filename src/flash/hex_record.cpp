#include "flash/hex_record.h"

#include "flash/hex_text.h"
#include "flash/image_messages.h"

namespace {

constexpr std::size_t kDataStart = 9;        // after ":", LL, AAAA and TT
constexpr std::size_t kRecordOverhead = 11;  // ":", LL, AAAA, TT and CC
constexpr std::size_t kAddressSpace = 0x10000;

// The record's characters: a CR left before the end of the file is no part of them.
std::string_view RecordText(std::string_view line) {
  std::string_view content = LineContent(line);
  if (content.ends_with('\r')) content.remove_suffix(1);
  return content;
}

}  // namespace

const char* CheckRecordLine(std::string_view line) {
  const std::string_view record = RecordText(line);
  if (!record.starts_with(':')) return kRecordMarkMessage;
  if (record.find_first_not_of("0123456789ABCDEF", 1) != std::string_view::npos) return kRecordDigitsMessage;
  if (record.size() < kRecordOverhead) return kRecordTooShortMessage;
  const std::size_t count = HexByteAt(record, 1);
  const std::size_t size = kRecordOverhead + 2 * count;
  if (record.size() < size) return kRecordTooShortMessage;
  if (record.size() > size) return kRecordTooLongMessage;
  std::uint8_t sum = 0;
  for (std::size_t at = 1; at < size; at += 2) sum = static_cast<std::uint8_t>(sum + HexByteAt(record, at));
  if (sum != 0) return kRecordChecksumMessage;
  const std::size_t address = HexByteAt(record, 3) * 256u + HexByteAt(record, 5);
  if (address + count > kAddressSpace) return kRecordPastEndMessage;
  return nullptr;
}

bool IsEndRecordLine(std::string_view line) {
  return RecordText(line) == kEndRecord;
}

DebuggerRecord ParseRecordForDebugger(std::string_view line) {
  const std::string_view content = LineContent(line);
  DebuggerRecord record;
  if (IsBlankLine(content)) return record;  // loads as nothing
  if (content.size() < kDataStart) {
    record.error = kRecordTooShortMessage;
    return record;
  }
  const int count = HexByteAt(content, 1);
  // Two characters per data byte: LL of "10" is 16 bytes and needs 9 + 32 = 41 characters. The
  // checksum is not counted, so a line without one passes.
  if (content.size() < kDataStart + 2 * static_cast<std::size_t>(count)) {
    record.error = kRecordTooShortMessage;
    return record;
  }
  record.count = count;
  // "1A30" gives 0x1A * 256 + 0x30 = 0x1A30.
  record.address = HexByteAt(content, 3) * 256 + HexByteAt(content, 5);
  record.addressText = std::string(content.substr(3, 4));
  record.isData = content[7] == '0' && content[8] == '0';
  record.data.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < record.data.size(); ++i) {
    record.data[i] = HexByteAt(content, kDataStart + 2 * i);
  }
  return record;
}

std::string FormatDumpRecord(std::uint16_t address, const DumpBlock& data) {
  // The type byte is 00 and adds nothing. For address 0xFFF0 with zero data, 0x10 + 0xFF + 0xF0
  // wraps to 0xFF and the checksum is 0x01.
  auto sum = static_cast<std::uint8_t>(kDumpRecordBytes + (address >> 8) + (address & 0xFF));
  for (const std::uint8_t byte : data) sum = static_cast<std::uint8_t>(sum + byte);
  return FormatDumpRecord(address, data, static_cast<std::uint8_t>(0 - sum));
}

std::string FormatDumpRecord(std::uint16_t address, const DumpBlock& data, std::uint8_t checksum) {
  std::string record = ":";
  AppendHexByte(record, kDumpRecordBytes);
  AppendHexByte(record, static_cast<std::uint8_t>(address >> 8));
  AppendHexByte(record, static_cast<std::uint8_t>(address & 0xFF));
  AppendHexByte(record, 0x00);
  for (const std::uint8_t byte : data) AppendHexByte(record, byte);
  AppendHexByte(record, checksum);
  return record;
}
