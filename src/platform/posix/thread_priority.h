// Thread priority on POSIX systems: the nice value of the thread on Linux, its scheduling
// priority elsewhere.
#pragma once

#include "platform/thread_priority.h"

namespace platform {

class PosixThreadPriority final : public ThreadPriority {
 public:
  bool LowerCurrentThread() override;
};

}  // namespace platform
