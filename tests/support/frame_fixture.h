// A CMainFrame started on the test platform, in a throwaway working folder whose
// settings live in their own XDG_CONFIG_HOME.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/main_frame.h"
#include "platform/qt/settings/qt_settings_store.h"
#include "support/headless_platform.h"
#include "support/test_serial_ports.h"

namespace test {

// A throwaway working folder, and a settings folder of its own (XDG_CONFIG_HOME), for the
// lifetime of the object.
class TestFolders {
 public:
  TestFolders();
  ~TestFolders();
  TestFolders(const TestFolders&) = delete;
  TestFolders& operator=(const TestFolders&) = delete;

  // The value of a stored setting, or nothing.
  std::optional<std::int32_t> StoredSetting(const std::string& name);
  // Writes `text` as the settings file before the program starts.
  void WriteSettingsFile(const std::string& text);
  std::string SettingsFilePath() const;

  TempDir dir;         // working folder
  TempDir configHome;  // XDG_CONFIG_HOME

 private:
  std::unique_ptr<ScopedWorkingDir> workingDir_;
  std::optional<std::string> previousConfigHome_;
};

class FrameTest : public ::testing::Test, protected TestFolders {
 protected:
  ~FrameTest() override;

  // Runs the start-up sequence.
  CMainFrame& Start();
  // Destroys the window, as closing it does.
  void Close() { frame.reset(); }

  ScriptedShell shell;
  TestClock clock;
  TestBitmapSource bitmaps;
  platform::QtSettingsStore settings;
  TestSerialPorts serialPorts;
  platform::PosixThreadPriority threadPriority;
  platform::Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
  std::unique_ptr<CMainFrame> frame;
};

}  // namespace test
