// The lock file that serial programs of the UUCP tradition (minicom, cu, ModemManager, ...)
// take on a port before they open it: LCK..ttyUSB0 in the lock folder, holding the owner's
// pid as ten ASCII digits, right-aligned, and a line feed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

class UucpLock {
 public:
  // The lock of `devicePath` (links resolved, so that every name of a device finds the
  // same lock) for this process; nothing when a live owner holds it. A dead owner's lock
  // is removed. Where the folder takes no files the port goes unlocked.
  static std::optional<UucpLock> Take(const std::string& lockDir, const std::string& devicePath);
  // The live owner of the lock of `devicePath`, other than this process, if any.
  static std::optional<pid_t> Holder(const std::string& lockDir, const std::string& devicePath);

  UucpLock(UucpLock&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  UucpLock& operator=(UucpLock&&) = delete;
  UucpLock(const UucpLock&) = delete;
  ~UucpLock();  // removes the file it created

  // The lock file made, or empty when none could be.
  const std::string& path() const { return path_; }

 private:
  explicit UucpLock(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace platform
