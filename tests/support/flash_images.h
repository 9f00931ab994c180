// Image files for FLASH's tests and benchmarks, what they leave in the box's memory, and
// an independent reader of Intel HEX (srecord's srec_cat, which checks every checksum).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "flash/hex_record.h"
#include "support/flash_box.h"

namespace test {

using Bytes = std::vector<std::uint8_t>;

// Runs `command` with its standard error joined to its output; `status` gets its exit status.
inline std::string RunShellCommand(const std::string& command, int& status) {
  std::string output;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[256];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  status = pipe != nullptr ? pclose(pipe) : -1;
  return output;
}

// The Intel HEX records of `hexText` (lines that are no records, a tag line or the box's
// other traffic, are left out) as srec_cat reads them: the bytes from `first` to `first + size`, unwritten ones
// 0xFF. Empty when srec_cat refuses the records.
inline Bytes ReadBySrecord(const TempDir& dir, const std::string& hexText, std::size_t first, std::size_t size) {
  std::string records;
  for (std::size_t start = 0; start < hexText.size();) {
    std::size_t end = hexText.find('\n', start);
    end = end == std::string::npos ? hexText.size() : end + 1;
    // A line sent after an erase request that ends LF CR begins with that CR.
    const std::size_t mark = hexText.find_first_not_of('\r', start);
    if (mark < end && hexText[mark] == ':') records += hexText.substr(mark, end - mark);
    start = end;
  }
  const std::string hex = dir.File("records.hex"), bin = dir.File("records.bin");
  std::FILE* out = std::fopen(hex.c_str(), "wb");
  std::fwrite(records.data(), 1, records.size(), out);
  std::fclose(out);
  int status = 0;
  const std::string command = "srec_cat '" + hex + "' -Intel -fill 0xFF " + std::to_string(first) + " " +
                              std::to_string(first + size) + " -crop " + std::to_string(first) + " " +
                              std::to_string(first + size) + " -offset -" + std::to_string(first) + " -o '" + bin +
                              "' -Binary";
  RunShellCommand(command, status);
  if (status != 0) return {};
  const std::string image = ReadWholeFile(bin);
  return Bytes(image.begin(), image.end());
}

// The box's memory once it has ended (and written it).
inline Bytes MemoryOf(const FlashBox& box) {
  const std::string image = ReadWholeFile(box.image());
  return Bytes(image.begin(), image.end());
}

inline void WriteTextFile(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

// A table image at `address` of `lineCount` quoted lines of `width` bytes each.
inline std::string TableImage(int address, int width, int lineCount) {
  char header[40];
  std::snprintf(header, sizeof header, "[TABLE][%04X][%d][%d]\r\n; table\r\n", address, width, lineCount);
  std::string text = header;
  for (int i = 0; i < lineCount; ++i) {
    text += "db '";
    for (int k = 0; k < width; ++k) text += static_cast<char>('A' + (i * 7 + k) % 26);
    text += "'\r\n";
  }
  return text;
}

// What TableImage puts in memory: the bytes of its whole pairs of lines.
inline Bytes TableImageBytes(int width, int lineCount) {
  Bytes bytes;
  for (int i = 0; i < lineCount / 2 * 2; ++i) {
    for (int k = 0; k < width; ++k) bytes.push_back(static_cast<std::uint8_t>('A' + (i * 7 + k) % 26));
  }
  return bytes;
}

// A loader hex image: the erase request for pages `erase` and `count` records of 16 bytes
// from `address`, then its own end record.
inline std::string LoaderHexImage(const std::string& erase, int address, int count) {
  std::string text = "[INTELHEX]" + erase + "\r\n";
  for (int r = 0; r < count; ++r) {
    DumpBlock data;
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(r * 16 + i * 5 + 3);
    text += FormatDumpRecord(static_cast<std::uint16_t>(address + r * 16), data) + "\r\n";
  }
  return text + kEndRecord + "\r\n";
}

}  // namespace test
