// Reading a whole file that must be a regular file of bounded size: a directory, a FIFO
// (which would block in open), a device such as /dev/zero or a huge file is refused before
// anything is read.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The most a file read whole may hold: a 64 KB dump is about 180 KB.
inline constexpr std::size_t kMaxWholeFileBytes = 16 * 1024 * 1024;

enum class WholeFileStatus { Read, CannotOpen, NotRegular, TooLarge, ReadFailed };

struct WholeFile {
  WholeFileStatus status = WholeFileStatus::CannotOpen;
  std::string text;             // Read: every byte of the file
  int error = 0;                // CannotOpen and ReadFailed: the system's error number
  unsigned long long size = 0;  // TooLarge: its size before reading; 0 when it grew past while read
};

// A file refused with `status` (and the system's `error` number, or the `size` found).
inline WholeFile RefusedWholeFile(WholeFileStatus status, int error = 0, unsigned long long size = 0) {
  WholeFile file;
  file.status = status;
  file.error = error;
  file.size = size;
  return file;
}

// Stats `path` first (so a FIFO is never opened), opens it without blocking, checks
// through the descriptor that it is still the same regular file, and reads at most
// `maxBytes`; a file that has grown past them meanwhile is TooLarge too.
WholeFile ReadWholeRegularFile(const std::string& path, std::size_t maxBytes = kMaxWholeFileBytes);

}  // namespace platform
