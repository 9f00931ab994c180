// Scheduling priority of threads, as the system gives it.
#pragma once

namespace platform {

class ThreadPriority {
 public:
  virtual ~ThreadPriority() = default;
  // Lowers the calling thread's priority one step below normal; false when the system
  // refuses.
  virtual bool LowerCurrentThread() = 0;
};

}  // namespace platform
