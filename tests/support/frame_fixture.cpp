/*
 * Gives each test its own working and settings folders and builds the window on top of them.
 * Settings written before Start are in place when the window is created. The environment is
 * process-wide, so the destructor puts back what the constructor found.
 */
#include "support/frame_fixture.h"

#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace test {

// dir is declared before workingDir_, so it exists when entered, and the old working folder is
// restored before dir is removed.
TestFolders::TestFolders() : workingDir_(std::make_unique<ScopedWorkingDir>(dir.path())) {
  // Copied, because setenv may invalidate the pointer; an unset variable stays distinct from an
  // empty one.
  if (const char* old = std::getenv("XDG_CONFIG_HOME")) previousConfigHome_ = old;
  setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
  // QSettings reads XDG_CONFIG_HOME once per process; every test has its own folder.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(configHome.path().string()));
}

TestFolders::~TestFolders() {
  if (previousConfigHome_) {
    setenv("XDG_CONFIG_HOME", previousConfigHome_->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

FrameTest::~FrameTest() {
  frame.reset();
}

CMainFrame& FrameTest::Start() {
  frame = std::make_unique<CMainFrame>(platform);
  return *frame;
}

std::string TestFolders::SettingsFilePath() const {
  return (configHome.path() / "Brasolt Marine" / "Kelvane.conf").string();
}

std::optional<std::int32_t> TestFolders::StoredSetting(const std::string& name) {
  QSettings stored(QString::fromStdString(SettingsFilePath()), QSettings::IniFormat);
  const QVariant value = stored.value(QString::fromStdString(name));
  if (!value.isValid()) return std::nullopt;
  // Text that is no number comes back as 0, not as nothing.
  return value.toInt();
}

void TestFolders::WriteSettingsFile(const std::string& text) {
  std::filesystem::create_directories(configHome.path() / "Brasolt Marine");
  std::ofstream(SettingsFilePath()) << text;
}

}  // namespace test
