// Files written aside and then put in the place of another, whole or not at all.
#pragma once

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

}  // namespace platform
