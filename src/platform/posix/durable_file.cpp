#include "platform/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

// `path` created for writing, with `flags` besides, as a stream.
std::FILE* OpenForWriting(const std::string& path, int flags) {
  // The system's umask applies as it would to any other file.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

std::FILE* CreateNewFile(const std::string& path) {
  return OpenForWriting(path, O_EXCL);
}

std::FILE* CreateOrEmptyFile(const std::string& path) {
  return OpenForWriting(path, O_TRUNC);
}

bool FlushToDisk(std::FILE* file) {
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

}  // namespace platform
