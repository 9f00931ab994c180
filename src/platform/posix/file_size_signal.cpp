/*
 * Lets a write past the file size limit fail with EFBIG instead of ending the process.
 */
#include "platform/file_size_signal.h"

#include <csignal>

namespace platform {

void IgnoreFileSizeSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
