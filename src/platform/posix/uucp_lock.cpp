#include "platform/posix/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {
namespace {

// LCK.. and the device's name under /dev, "/" made "_": LCK..ttyUSB0, LCK..pts_3.
std::string LockFileName(const std::string& devicePath) {
  std::string name = devicePath;
  if (char* resolved = realpath(devicePath.c_str(), nullptr)) {
    name = resolved;
    std::free(resolved);
  }
  constexpr std::string_view kDev = "/dev/";
  if (name.compare(0, kDev.size(), kDev) == 0) {
    name.erase(0, kDev.size());
  } else {
    name.erase(0, name.rfind('/') + 1);
  }
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

// The pid a lock file names: ASCII digits after blanks. 0 when it names none (a file being
// written this moment, or of a kind not known here).
pid_t ReadOwner(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// An ended process its parent has not reaped yet (state Z or X in /proc/PID/stat) holds no
// descriptors, so it holds no port either, though kill still finds it.
bool HasEnded(pid_t pid) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  // "PID (NAME) STATE ...": the name may hold blanks and parentheses of its own.
  const std::string_view stat(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string_view::npos || nameEnd + 2 >= stat.size()) return false;
  const char state = stat[nameEnd + 2];
  return state == 'Z' || state == 'X';
}

bool IsAlive(pid_t pid) {
  return (kill(pid, 0) == 0 || errno == EPERM) && !HasEnded(pid);
}

enum class Owner { None, Live, Dead };

Owner Look(const std::string& path, pid_t& owner) {
  if (access(path.c_str(), F_OK) != 0) return Owner::None;
  owner = ReadOwner(path);
  // A file that names no pid is taken as held, as other serial programs take it.
  return owner == 0 || IsAlive(owner) ? Owner::Live : Owner::Dead;
}

// Writes this process's pid into a file of its own beside the lock and links it to the
// lock's name, so that the lock appears whole or not at all. False with errno set.
bool Create(const std::string& lockDir, const std::string& path) {
  const std::string temporary = lockDir + "/LTMP." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  const bool written = write(fd, text, static_cast<std::size_t>(length)) == length;
  close(fd);
  const bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
  const int error = errno;
  unlink(temporary.c_str());
  errno = written ? error : EIO;
  return linked;
}

}  // namespace

std::optional<UucpLock> UucpLock::Take(const std::string& lockDir, const std::string& devicePath) {
  const std::string path = lockDir + "/" + LockFileName(devicePath);
  // A second pass follows a lock that went away meanwhile or whose dead owner's file was
  // removed.
  for (int pass = 0; pass < 2; ++pass) {
    if (Create(lockDir, path)) return UucpLock(path);
    // Where the folder is missing or takes no files, a live lock still counts.
    const bool creatable = errno == EEXIST;
    pid_t owner = 0;
    const Owner found = Look(path, owner);
    if (found == Owner::Live) return std::nullopt;
    if (!creatable || (found == Owner::Dead && unlink(path.c_str()) != 0)) break;
  }
  return UucpLock(std::string());
}

std::optional<pid_t> UucpLock::Holder(const std::string& lockDir, const std::string& devicePath) {
  pid_t owner = 0;
  if (Look(lockDir + "/" + LockFileName(devicePath), owner) != Owner::Live || owner == 0 || owner == getpid()) {
    return std::nullopt;
  }
  return owner;
}

UucpLock::~UucpLock() {
  if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace platform
