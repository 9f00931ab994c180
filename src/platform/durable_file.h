// Files written aside and then put in the place of another, whole or not at all.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform {

// Creates `path` for writing in binary, failing when a file of that name exists: null with
// errno set. The descriptor is not inherited by child processes.
std::FILE* CreateNewFile(const std::string& path);
// Opens `path` (UTF-8) for writing in binary, emptied, or creates it: null with errno set.
// The descriptor is not inherited by child processes.
std::FILE* CreateOrEmptyFile(const std::string& path);
// Puts what the system holds of `file` on the disk.
bool FlushToDisk(std::FILE* file);
// Renames `from` to `to`, replacing a file already named `to` in one step.
bool RenameReplacing(const std::string& from, const std::string& to);
// Removes the file `path`; false when it cannot.
bool RemoveFile(const std::string& path);

// A new file beside `path` (so that the rename stays within one file system) for what is
// to take its place, under a name no file has yet: `path`.N.part, the names that files of
// killed runs or a writer at work now hold passed over. Null with errno set; `aside` gets
// the name.
inline std::FILE* CreateAside(const std::string& path, std::string& aside) {
  constexpr int kNames = 100;
  for (int n = 0; n < kNames; ++n) {
    aside = path + "." + std::to_string(n) + ".part";
    if (std::FILE* file = CreateNewFile(aside)) return file;
    if (errno != EEXIST) break;
  }
  aside.clear();
  return nullptr;
}

// Puts `file`, written at `aside`, on the disk and then in the place of `path`, and closes
// it: a crash leaves the old file or the new one whole. The aside file is gone whatever
// happens. 0, or the errno value of the step that failed.
inline int KeepAside(std::FILE* file, const std::string& aside, const std::string& path) {
  // Not every system's call sets errno.
  const auto failure = [] { return errno != 0 ? errno : EIO; };
  errno = 0;
  int error = FlushToDisk(file) ? 0 : failure();
  errno = 0;
  if (std::fclose(file) != 0 && error == 0) error = failure();
  errno = 0;
  if (error == 0 && !RenameReplacing(aside, path)) error = failure();
  if (error != 0) RemoveFile(aside);
  return error;
}

}  // namespace platform
