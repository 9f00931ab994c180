// Intel HEX records of the debugger and loader hex images: reading one line, and the
// records of a flash dump.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kEndRecord[] = ":00000001FF";
inline constexpr char kImageLineEnd[] = "\r\n";  // every line the tool writes ends so

// ":", LL, AAAA, TT, LL data bytes, CC. The record mark and the checksum are not looked
// at; non-hex digits (small letters too) read as 0. A blank line is a record of no bytes.
struct DebuggerRecord {
  const char* error = nullptr;     // the line is shorter than its head or its LL data bytes
  int count = 0;                   // LL: what the line adds to the loaded-bytes count
  int address = 0;                 // AAAA
  std::string addressText;         // AAAA as written, for the progress row
  bool isData = false;             // TT is "00", the only type that is programmed
  std::vector<std::uint8_t> data;  // the LL data bytes
  bool ok() const { return error == nullptr; }
};
DebuggerRecord ParseRecordForDebugger(std::string_view line);

// Checks a record line as it must be before it reaches the box: ":", then upper-case hex
// digits only, as many as LL says, a checksum that matches, and no byte past FFFF. The
// refusal to show, or nullptr for a sound record.
const char* CheckRecordLine(std::string_view line);
// The line is the end record, whatever its line end.
bool IsEndRecordLine(std::string_view line);

inline constexpr int kDumpRecordBytes = 16;
using DumpBlock = std::array<std::uint8_t, kDumpRecordBytes>;

// ":10", "%04X" of `address`, "00", the 16 bytes and the checksum, without a line end.
// The checksum is the two's complement of the 8-bit sum of the record's bytes, unless
// the caller gives it.
std::string FormatDumpRecord(std::uint16_t address, const DumpBlock& data);
std::string FormatDumpRecord(std::uint16_t address, const DumpBlock& data, std::uint8_t checksum);
