// The settings commands and Exit through the real menus of the Qt window.
#include <QAction>
#include <QSettings>
#include <filesystem>
#include <fstream>
#include <set>

#include "qt_frame.h"
#include "resources.h"

namespace {

using test::ProcessEventsUntil;

class SettingsMenuTest : public test::QtFrameTest {
 protected:
  // The commands whose menu items show a check mark.
  std::set<unsigned> CheckedItems() const {
    std::set<unsigned> checked;
    CollectChecked(res::MainMenu(), checked);
    return checked;
  }
  // Chooses the item of `command` in the menus and waits until its command has run.
  void Choose(unsigned command) {
    QAction* action = shell.MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    bool done = false;
    // The menu sends its command once it has closed; a posted task after it marks the end,
    // unless the command closed the window (the shell drops what was posted to it).
    action->trigger();
    shell.PostToUiThread([&done] { done = true; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return done || frame == nullptr; })) << command;
  }
  std::string SettingsFile() const { return (configHome.path() / "Brasolt Marine" / "Kelvane.conf").string(); }

 private:
  void CollectChecked(const std::vector<res::MenuItem>& items, std::set<unsigned>& checked) const {
    for (const res::MenuItem& item : items) {
      if (item.command != 0) {
        const QAction* action = shell.MenuAction(item.command);
        if (action != nullptr && action->isChecked()) checked.insert(item.command);
      }
      CollectChecked(item.children, checked);
    }
  }
};

TEST_F(SettingsMenuTest, TheMenusShowTheFirstStartSettings) {
  Start();
  EXPECT_EQ(CheckedItems(), (std::set<unsigned>{119, 153, 184, 154, 179}));
}

TEST_F(SettingsMenuTest, ASettingsCommandMovesItsMarkInTheRealMenu) {
  CMainFrame& f = Start();
  Choose(res::kCmdCom1 + 2);
  EXPECT_EQ(f.m_strPortName, "COM3:");
  EXPECT_EQ(CheckedItems(), (std::set<unsigned>{119, 148, 184, 154, 179}));
  Choose(res::kCmdBaud19200);
  Choose(res::kCmdCapture5Min);
  Choose(res::kCmdPageGpgll);
  Choose(res::kCmdDisplayNight);
  EXPECT_EQ(CheckedItems(), (std::set<unsigned>{187, 148, 185, 161, 180}));
}

TEST_F(SettingsMenuTest, ExitFromTheMenuSavesAndClosesTheWindow) {
  Start();
  Choose(res::kCmdBaud4800);
  Choose(res::kCmdExit);
  EXPECT_EQ(frame, nullptr);
  QSettings stored(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
  EXPECT_EQ(stored.value("BaudRate").toInt(), 4800);
  EXPECT_EQ(stored.value("ComPort").toInt(), 7);
  EXPECT_EQ(shell.trayIcon(), nullptr);
}

TEST_F(SettingsMenuTest, ClosingTheWindowKeepsTheStoredSettings) {
  std::filesystem::create_directories(configHome.path() / "Brasolt Marine");
  std::ofstream(SettingsFile()) << "[General]\nBaudRate=2400\n";
  Start();
  EXPECT_EQ(CheckedItems(), (std::set<unsigned>{119, 153, 182, 154, 179}));
  Choose(res::kCmdBaud19200);
  shell.window()->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return frame == nullptr; }));
  QSettings stored(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
  EXPECT_EQ(stored.value("BaudRate").toInt(), 2400);
}

}  // namespace
