// The platform of the desktop program: the system clock and the embedded bitmaps; on Linux
// the Qt shell, the QSettings store and the POSIX serial devices; on Windows the native
// Win32 shell, the registry and \\.\COMn.
#pragma once

#include "platform/clock.h"
#include "platform/platform.h"
#ifdef _WIN32
#include "platform/win32/registry_settings.h"
#include "platform/win32/shell/win32_shell.h"
#include "platform/win32/thread_priority.h"
#include "platform/win32/win32_serial.h"
#else
#include "platform/posix/posix_serial.h"
#include "platform/posix/thread_priority.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/settings/qt_settings_store.h"
#endif

namespace platform {

#ifdef _WIN32
struct DesktopPlatform {
  Win32Shell shell;
  SystemClock clock;
  ResourceBitmapSource bitmaps;
  // The window writes the settings back; the console only reads them.
  RegistrySettings settings{kSettingsKeyPath, RegistrySettings::Access::ReadWrite};
  Win32SerialPorts serialPorts;
  Win32ThreadPriority threadPriority;
  Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
};
#else
struct DesktopPlatform {
  QtShell shell;
  SystemClock clock;
  ResourceBitmapSource bitmaps;
  QtSettingsStore settings;
  PosixSerialPorts serialPorts;
  PosixThreadPriority threadPriority;
  Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
};
#endif

}  // namespace platform
