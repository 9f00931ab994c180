// Image files for FLASH's tests and benchmarks on kelvane-boxsim, the images FLASH must
// refuse, and an independent reader of Intel HEX (srecord's srec_cat, which checks every
// checksum).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flash/image_messages.h"
#include "support/flash_box.h"
#include "support/flash_image_text.h"

namespace test {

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

// An image the load must refuse before anything reaches the box, with the refusal it shows.
struct BadImage {
  enum class File { kText, kDirectory, kFifo, kDevZero, kHuge };
  const char* name;
  File file;
  std::string text;  // kText: the file's content
  std::string error;
};

inline std::vector<BadImage> BadImages() {
  using File = BadImage::File;
  const std::string dump = WholeDump(Bytes(0x10000, 0x5A));
  const std::size_t lastRecord = dump.rfind(kEndRecord);
  DumpBlock block{};
  // 16 bytes from FFF8: the last 8 would wrap to 0000, the reset vector.
  const std::string pastEnd = FormatDumpRecord(0xFFF8, block) + kImageLineEnd;
  const std::string format = "Error in file format : ";
  const std::string table = TableImage(0x1000, 8, 6);
  return {
      {"a debugger image of its tag alone", File::kText, "[QRVFLASH]\r\n", kMissingEndRecordMessage},
      {"a dump cut at a line", File::kText, dump.substr(0, lastRecord), kMissingEndRecordMessage},
      {"a dump cut in a line", File::kText, dump.substr(0, lastRecord - 20),
       format + "line 4097: record shorter than its byte count"},
      {"garbage after the tag", File::kText, "[QRVFLASH]\r\nnot a record at all\r\n:00000001FF\r\n",
       format + "line 2: record must start with ':'"},
      {"a record with a wrong checksum", File::kText, "[INTELHEX]0808\r\n:0400100001020304E3\r\n:00000001FF\r\n",
       format + "line 2: checksum does not match"},
      {"a debugger record past FFFF", File::kText, "[QRVFLASH]\r\n" + pastEnd + kEndRecord + kImageLineEnd,
       format + "line 2: record runs past address FFFF"},
      {"a loader hex record past FFFF", File::kText, "[INTELHEX]7F7F\r\n" + pastEnd,
       format + "line 2: record runs past address FFFF"},
      {"a table running past FFFF", File::kText, TableImage(0xFF00, 15, 100),
       format + "line 1: table runs past address FFFF"},
      {"a table header outside the format", File::kText, "[TABLE][10ab][8][6]\r\n",
       format + "line 1: table address must be 4 hex digits"},
      {"a table line without its prefix", File::kText, table.substr(0, table.rfind("db")) + " db 'ABCDEFGH'\r\n",
       kTablePrefixMessage},
      {"a db % byte not in upper-case hex", File::kText, table.substr(0, table.rfind("db")) + "db %4a\r\n",
       format + "line 8: db % line needs two upper-case hex digits"},
      {"a line too long", File::kText, LoaderHexImage("0808", 0x1000, 2) + std::string(60, '0') + "\r\n",
       format + "line 5: line longer than 58 characters"},
      {"no tag and a further line", File::kText, "no tag\r\nsecond\r\n", kInvalidFileTypeMessage},
      {"a small hex digit, which would read as 0", File::kText, "[INTELHEX]0909\r\n:0212ab00A1B2EE\r\n",
       format + "line 2: record must hold upper-case hex digits only"},
      {"a directory", File::kDirectory, "", kNotRegularImageMessage},
      {"a FIFO", File::kFifo, "", kNotRegularImageMessage},
      {"/dev/zero", File::kDevZero, "", kNotRegularImageMessage},
      {"a file of 1 GB", File::kHuge, "", kImageTooLargeMessage},
  };
}

// Makes the file of `image` in `dir` and gives its path. The 1 GB file is sparse: it takes
// no room on the disk.
inline std::string MakeBadImage(const TempDir& dir, const BadImage& image) {
  const std::string path = dir.File("bad image");
  std::filesystem::remove_all(path);
  switch (image.file) {
    case BadImage::File::kText:
      WriteTextFile(path, image.text);
      break;
    case BadImage::File::kDirectory:
      mkdir(path.c_str(), 0700);
      break;
    case BadImage::File::kFifo:
      mkfifo(path.c_str(), 0600);
      break;
    case BadImage::File::kDevZero:
      return "/dev/zero";
    case BadImage::File::kHuge:
      WriteTextFile(path, "[QRVFLASH]\r\n");
      if (truncate(path.c_str(), 1L << 30) != 0) return {};
      break;
  }
  return path;
}

}  // namespace test
