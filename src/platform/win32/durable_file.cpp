#include "platform/durable_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// `path` created for writing, with `flags` besides, as a stream. The name is UTF-8: the
// narrow calls would read it in the system's code page.
std::FILE* OpenForWriting(const std::string& path, int flags) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | flags, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

}  // namespace

std::FILE* CreateNewFile(const std::string& path) {
  return OpenForWriting(path, _O_EXCL);
}

std::FILE* CreateOrEmptyFile(const std::string& path) {
  return OpenForWriting(path, _O_TRUNC);
}

bool FlushToDisk(std::FILE* file) {
  return std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  // rename() refuses a name that exists on Windows; MOVEFILE_WRITE_THROUGH returns once
  // the new name is on the disk.
  return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) {
  return DeleteFileW(WideFromUtf8(path).c_str()) != 0;
}

}  // namespace platform
