// SAVE's flash dump: the whole 64 KB program-memory space read through the debugger link
// into a debugger image, and checked against the chip's CRC.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "flash/ocd_link.h"
#include "flash/ocd_prompts.h"

namespace flash {

// A dump on its way to `path`: written to a new file beside it, which replaces `path` only
// once it is kept. A dump not kept is removed, so that what `path` held before survives a
// dump that is declined, fails or is stopped.
class DumpFile {
 public:
  explicit DumpFile(std::string path);
  ~DumpFile();
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // `text` and CR LF. False when the write failed; the file is then cut back to where
  // the line began.
  bool WriteLine(std::string_view text);
  // The dump closed and renamed to `name` (the path, or beside it), replacing what was
  // there. False when it could not be.
  bool KeepAs(const std::string& name);

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

// Where a dump whole but unconfirmed by the chip's CRC is kept, never over the path.
std::string UntrustedDumpPath(const std::string& path);

enum class DumpEnd {
  Verified,   // whole and confirmed by the chip's CRC: kept under its path
  Untrusted,  // whole, but the chip's CRC disagrees: kept beside the path
  Declined,   // No at the question
  Failed,     // a failure, already shown
  Stopped,    // asked to stop: debug mode left, the baud rate back
};

// The tag line, a record per 16 bytes from 0000 to FFF0, the end record, then the closing
// after SAVE with the verdict of the chip's CRC over what was read. A failure stops the
// dump with its message; after a failed file write nothing more is sent. A stop request
// is taken before each exchange. Only a whole dump is kept.
DumpEnd DumpFlashToFile(DumpFile& file, OcdLink& link, Prompts& prompts);

}  // namespace flash
