// The CPU another process has taken, all its threads, to the nanosecond: /proc's utime and
// stime count whole clock ticks (10 ms), as much as a quiet daemon takes in seconds.
#pragma once

#include <sys/types.h>
#include <time.h>

namespace bench {

// CPU seconds of process `pid`; negative when they cannot be read (it has ended).
inline double ProcessCpuSeconds(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace bench
