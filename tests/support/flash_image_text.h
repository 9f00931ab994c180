// The text of image files and what each leaves in the box's memory: plain text, for the
// tests of every platform.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "flash/hex_record.h"
#include "flash/image_header.h"

namespace test {

using Bytes = std::vector<std::uint8_t>;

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

// The dump a whole SAVE writes of `memory` (64 KB).
inline std::string WholeDump(const Bytes& memory) {
  std::string text = std::string(kDebuggerTag) + kImageLineEnd;
  for (std::size_t address = 0; address < memory.size(); address += kDumpRecordBytes) {
    DumpBlock data;
    std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(address), kDumpRecordBytes, data.begin());
    text += FormatDumpRecord(static_cast<std::uint16_t>(address), data) + kImageLineEnd;
  }
  return text + kEndRecord + kImageLineEnd;
}

}  // namespace test
