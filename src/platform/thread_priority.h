// Scheduling priority of the calling thread.
#pragma once

namespace platform {

// Lowers the calling thread's priority one step below normal; false when the system
// refuses.
bool LowerCurrentThreadPriority();

}  // namespace platform
