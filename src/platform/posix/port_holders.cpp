#include "platform/posix/port_holders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kPtsPrefix = "/dev/pts/";

// The numeric entries of folder `path`, one by one, until `each` returns false.
void ForEachNumberedEntry(const std::string& path, const std::function<bool(const std::string&)>& each) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (!each(std::string(name))) break;
  }
  closedir(dir);
}

std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// True when the process whose /proc folder is `process` has a descriptor open on `device`.
// Only links into /dev are looked at: stat on another target (a file on a stalled network
// mount) could block.
bool HoldsDevice(const std::string& process, dev_t device) {
  bool holds = false;
  ForEachNumberedEntry(process + "/fd", [&](const std::string& fd) {
    const std::string link = process + "/fd/" + fd;
    if (LinkTarget(link).compare(0, 5, "/dev/") != 0) return true;
    struct stat info {};
    holds = stat(link.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device;
    return !holds;
  });
  return holds;
}

// True when the process holds the master of pseudo-terminal number `index`: a ptmx
// descriptor whose fdinfo names that index.
bool HoldsPtyMaster(const std::string& process, const std::string& index) {
  bool holds = false;
  ForEachNumberedEntry(process + "/fd", [&](const std::string& fd) {
    const std::string target = LinkTarget(process + "/fd/" + fd);
    if (target.size() < 4 || target.compare(target.size() - 4, 4, "ptmx") != 0) return true;
    std::ifstream info(process + "/fdinfo/" + fd);
    constexpr std::string_view kKey = "tty-index:";
    for (std::string line; std::getline(info, line);) {
      if (line.rfind(kKey, 0) != 0) continue;
      const std::size_t value = line.find_first_not_of(" \t", kKey.size());
      holds = value != std::string::npos && line.compare(value, std::string::npos, index) == 0;
    }
    return !holds;
  });
  return holds;
}

// True when `device` is a terminal: one of the ranges of /proc/tty/drivers, whose lines
// end in the major number, the minor or minor range and the driver's type.
bool IsTerminal(dev_t device) {
  std::ifstream drivers("/proc/tty/drivers");
  for (std::string line; std::getline(drivers, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() < 4) continue;
    const std::string& minors = fields[fields.size() - 2];
    unsigned first = 0;
    unsigned last = 0;
    const std::size_t dash = minors.find('-');
    if (std::sscanf(minors.c_str(), "%u", &first) != 1) continue;
    last = first;
    if (dash != std::string::npos && std::sscanf(minors.c_str() + dash + 1, "%u", &last) != 1) continue;
    const unsigned majorNumber = static_cast<unsigned>(std::strtoul(fields[fields.size() - 3].c_str(), nullptr, 10));
    if (major(device) == majorNumber && minor(device) >= first && minor(device) <= last) return true;
  }
  return false;
}

// The number of pseudo-terminal `path`, e.g. "3" for /dev/pts/3.
std::optional<std::string> PtyIndex(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  const std::string real = resolved;
  std::free(resolved);
  if (real.compare(0, kPtsPrefix.size(), kPtsPrefix) != 0) return std::nullopt;
  return real.substr(kPtsPrefix.size());
}

}  // namespace

std::vector<PortHolder> OtherHoldersOf(const std::string& devicePath) {
  std::vector<PortHolder> holders;
  struct stat device {};
  if (stat(devicePath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode) || !IsTerminal(device.st_rdev)) {
    return holders;
  }
  const std::optional<std::string> ptyIndex = PtyIndex(devicePath);
  const std::string self = std::to_string(getpid());
  ForEachNumberedEntry("/proc", [&](const std::string& pid) {
    const std::string process = "/proc/" + pid;
    if (pid == self || !HoldsDevice(process, device.st_rdev)) return true;
    if (ptyIndex && HoldsPtyMaster(process, *ptyIndex)) return true;
    const auto number = static_cast<pid_t>(std::strtol(pid.c_str(), nullptr, 10));
    holders.push_back({number, ProgramName(number)});
    return true;
  });
  return holders;
}

std::string ProgramName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string DescribeHolders(const std::vector<PortHolder>& holders) {
  std::string text;
  for (const PortHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    text += (holder.program.empty() ? std::string("a program") : holder.program) + " (pid " +
            std::to_string(holder.pid) + ")";
  }
  return text;
}

}  // namespace platform
