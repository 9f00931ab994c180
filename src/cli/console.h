// What a command of kelvane-cli runs on: the console's platform roles, the settings, the
// serial ports, thread priority and the clock, and the streams it talks through.
#pragma once

#include <cstdio>

#include "platform/clock.h"
#include "platform/console/console_loop.h"
#include "platform/console/console_messages.h"
#include "platform/serial_device.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/thread_priority.h"

namespace cli {

struct Console {
  platform::ConsoleLoop& loop;
  platform::Messages& messages;
  platform::ConsoleAnswers& answers;  // the firmware service's questions
  platform::SettingsSource& settings;
  platform::SerialPorts& ports;
  platform::ThreadPriority& threadPriority;  // the line reader's
  platform::Clock& clock;
  std::FILE* out;    // the screens
  std::FILE* err;    // messages, questions and progress
  bool outTerminal;  // `out` is a terminal: screens are redrawn in place
  bool errTerminal;  // `err` is a terminal: progress is redrawn in place
};

}  // namespace cli
