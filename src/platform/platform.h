// Everything the application reaches of the platform, handed to CMainFrame: each role of
// the window system on its own, so that every operation takes only the roles it uses.
#pragma once

#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/thread_priority.h"

namespace platform {

struct Platform {
  // A shell that has every role, as the desktop's does.
  Platform(Shell& shell, Clock& clock, BitmapSource& bitmaps, SettingsStore& settings, SerialPorts& serialPorts,
           ThreadPriority& threadPriority)
      : window(shell),
        uiQueue(shell),
        messages(shell),
        dialogs(shell),
        commandBar(shell),
        tray(shell),
        statusBar(shell),
        recordings(shell.Recordings()),
        clock(clock),
        bitmaps(bitmaps),
        settings(settings),
        serialPorts(serialPorts),
        threadPriority(threadPriority) {}

  Window& window;
  UiQueue& uiQueue;
  Messages& messages;
  Dialogs& dialogs;
  CommandBar& commandBar;
  Tray& tray;
  StatusBar& statusBar;
  RecordingViewer* recordings;  // nullptr without a chart window
  Clock& clock;
  BitmapSource& bitmaps;
  SettingsStore& settings;
  SerialPorts& serialPorts;
  ThreadPriority& threadPriority;  // the reader thread's
};

}  // namespace platform
