// Who else has a serial device open, as the kernel tells it under /proc (the way fuser
// finds it). gpsd, say, takes neither flock nor TIOCEXCL, so only this shows it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct PortHolder {
  pid_t pid;
  std::string program;  // the process's name, as /proc/<pid>/comm gives it
};

// The processes other than this one with a descriptor open on `devicePath`'s device, if it
// is a terminal. The
// process that holds a pseudo-terminal's master is that line's far end, not a second user,
// and is left out. Processes whose descriptors the system does not let us see (another
// user's) are not found.
std::vector<PortHolder> OtherHoldersOf(const std::string& devicePath);

// The name of process `pid`, empty when it has none or is gone.
std::string ProgramName(pid_t pid);

// "gpsd (pid 812), cat (pid 900)".
std::string DescribeHolders(const std::vector<PortHolder>& holders);

}  // namespace platform
