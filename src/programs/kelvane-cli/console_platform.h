// The system's half of kelvane-cli's platform: the serial devices, the settings the window
// keeps, thread priority, and whether a stream is a terminal. POSIX termios and the
// settings file; on Windows \\.\COMn and the registry.
#pragma once

#ifdef _WIN32
#include <io.h>

#include "platform/win32/registry_settings.h"
#include "platform/win32/thread_priority.h"
#include "platform/win32/win32_serial.h"
#else
#include <unistd.h>

#include "platform/posix/posix_serial.h"
#include "platform/posix/settings_file.h"
#include "platform/posix/thread_priority.h"
#endif

#include <cstdio>

namespace platform {

#ifdef _WIN32
using SystemSettings = RegistrySettings;
using SystemSerialPorts = Win32SerialPorts;
using SystemThreadPriority = Win32ThreadPriority;

inline bool IsTerminal(std::FILE* stream) {
  return _isatty(_fileno(stream)) != 0;
}
#else
using SystemSettings = SettingsFile;
using SystemSerialPorts = PosixSerialPorts;
using SystemThreadPriority = PosixThreadPriority;

inline bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) != 0;
}
#endif

}  // namespace platform
