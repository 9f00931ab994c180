// What the program does when a write reaches the file size limit (ulimit -f).
#pragma once

namespace platform {

// From now on a write past the limit fails with EFBIG instead of ending the process with
// SIGXFSZ, so that the capture log reports the error and keeps its whole records. Called
// once at start-up, before any thread is started.
void IgnoreFileSizeSignal();

}  // namespace platform
