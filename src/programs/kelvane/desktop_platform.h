// The platform of the desktop program: the Qt shell, the system clock, the embedded
// bitmaps, the QSettings store and the POSIX serial devices.
#pragma once

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/posix/posix_serial.h"
#include "platform/posix/thread_priority.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/settings/qt_settings_store.h"

namespace platform {

struct DesktopPlatform {
  QtShell shell;
  SystemClock clock;
  ResourceBitmapSource bitmaps;
  QtSettingsStore settings;
  PosixSerialPorts serialPorts;
  PosixThreadPriority threadPriority;
  Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
};

}  // namespace platform
