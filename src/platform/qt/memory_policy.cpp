/*
 * Fixes glibc's mmap threshold at 128 KiB, ending its automatic adjustment.
 */
#include "platform/qt/memory_policy.h"

#include <malloc.h>

namespace platform {

void ReturnLargeBuffersToTheSystem() {
  constexpr int kOwnMappingBytes = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

}  // namespace platform
