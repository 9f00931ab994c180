// Everything the application reaches of the platform, handed to CMainFrame.
#pragma once

#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/settings_store.h"
#include "platform/shell.h"

namespace platform {

struct Platform {
  Shell& shell;
  Clock& clock;
  BitmapSource& bitmaps;
  SettingsStore& settings;
  SerialPorts& serialPorts;
};

}  // namespace platform
