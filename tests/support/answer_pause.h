// How long the tests' user reads a question before answering it, as a person does.
#pragma once

#include <chrono>

namespace test {

// kelvane-boxsim cannot see a break on a pseudo-terminal: it makes the break's 0x00 60 ms
// (its --break-zero-ms default) after it sees the line at 57600 baud, which it looks at
// every 5 ms. An answer to the debugger link's question given sooner would send the sync
// ahead of that byte. The rest is room for a loaded machine, where either side may wait
// for a core.
inline constexpr std::chrono::milliseconds kAnswerPause{250};

}  // namespace test
