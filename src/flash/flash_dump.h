// SAVE's flash dump: the whole 64 KB program-memory space read through the debugger link
// into a debugger image, and checked against the chip's CRC.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "flash/ocd_link.h"
#include "flash/ocd_prompts.h"

namespace flash {

// A dump file, created or emptied. Every line ends in CR LF and reaches the file whole
// or not at all.
class DumpFile {
 public:
  explicit DumpFile(const std::string& path);
  ~DumpFile();
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // `text` and CR LF. False when the write failed; the file is then cut back to where
  // the line began.
  bool WriteLine(std::string_view text);

 private:
  std::FILE* file_;
};

// The tag line, a record per 16 bytes from 0000 to FFF0, the end record, then the closing
// after SAVE with the verdict of the chip's CRC over what was read. True when all of it
// completed. A failure stops the dump with its message and leaves the tag line and whole
// records only; after a failed file write nothing more is sent.
bool DumpFlashToFile(DumpFile& file, OcdLink& link, Prompts& prompts);

}  // namespace flash
