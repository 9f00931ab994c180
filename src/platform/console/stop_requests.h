// The system's half of ConsoleLoop: catching the requests to stop (signals on POSIX, console
// control events on Windows) and the wake-up that a request or a posted task gives the
// loop's wait. One loop at a time owns them.
#pragma once

#include <chrono>

namespace platform::stop_requests {

// Catches the requests from now on and forgets those that came before.
void Catch();
// Gives the requests back to the system's default handling.
void Release();
// The requests caught, and the signal number of the last one (0 before any).
int Count();
int Last();
// Ends the running or the next WaitForWake.
void Wake();
// Blocks until Wake(), a request or `bound` has passed.
void WaitForWake(std::chrono::milliseconds bound);

}  // namespace platform::stop_requests
