// The application with its settings in a registry key of the test's own, on a shell of
// the test's choosing, and the UI thread's messages taken as the message loop takes them.
#pragma once

#include <windows.h>

#include "app/kelvane_app.h"
#include "platform/win32/registry_settings.h"
#include "platform/win32/thread_priority.h"
#include "platform/win32/win32_serial.h"
#include "registry_test_key.h"
#include "support/test_platform.h"

namespace test {

// Every message waiting for this thread, as the message loop would take them.
inline void TakeWaitingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The application on `WindowShell`, its settings in `key` as the window keeps them.
template <typename WindowShell>
struct AppOnRegistryWith {
  explicit AppOnRegistryWith(const TestKey& key)
      : settings(key.path(), platform::RegistrySettings::Access::ReadWrite) {}
  WindowShell shell;
  TestClock clock;
  TestBitmapSource bitmaps;
  platform::RegistrySettings settings;
  platform::Win32SerialPorts serialPorts;
  platform::Win32ThreadPriority threadPriority;
  platform::Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
  CKelvaneApp app{platform};
};

}  // namespace test
