// Thread priority on Windows: one step below normal with SetThreadPriority.
#pragma once

#include "platform/thread_priority.h"

namespace platform {

class Win32ThreadPriority final : public ThreadPriority {
 public:
  bool LowerCurrentThread() override;
};

}  // namespace platform
