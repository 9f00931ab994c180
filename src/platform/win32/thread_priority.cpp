#include "platform/win32/thread_priority.h"

#include <windows.h>

namespace platform {

bool Win32ThreadPriority::LowerCurrentThread() {
  return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != 0;
}

}  // namespace platform
