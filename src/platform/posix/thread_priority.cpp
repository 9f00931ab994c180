#include "platform/posix/thread_priority.h"

#include <pthread.h>
#include <sys/resource.h>

#include <cerrno>

namespace platform {

bool PosixThreadPriority::LowerCurrentThread() {
#ifdef __linux__
  // Linux keeps the nice value per thread; who = 0 names the calling thread.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (nice == -1 && errno != 0) return false;
  return setpriority(PRIO_PROCESS, 0, nice + 1) == 0;
#else
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) return false;
  if (param.sched_priority > sched_get_priority_min(policy)) --param.sched_priority;
  return pthread_setschedparam(pthread_self(), policy, &param) == 0;
#endif
}

}  // namespace platform
