/*
 * Checks what the frame does with its tray icon, its About command and the commands and messages
 * it answers with a prompt alone. A test calls Start, sends a command or message in through the
 * shell or straight to the frame, and compares what the shell recorded. Repaint counts and check
 * marks are taken after Start, so that start-up's own work is not mistaken for an effect of the
 * event.
 */
#include <gtest/gtest.h>

#include "resources.h"
#include "support/frame_fixture.h"

namespace {

using test::MessageRecord;
// Put at pixel (0, 0) to show whether a paint reached it: the value stays there until something
// draws over it.
constexpr std::uint32_t kMarker = 0xFFFF00FFu;

class TrayAboutTest : public test::FrameTest {};

TEST_F(TrayAboutTest, StartUpRegistersTheTrayIcon) {
  Start();
  ASSERT_TRUE(shell.trayIconShown);
  EXPECT_EQ(shell.trayIcon.id, 121u);
  EXPECT_EQ(shell.trayIcon.callbackMessage, 33218u);
  EXPECT_EQ(shell.trayIcon.iconResource, 121);
  EXPECT_EQ(shell.trayIcon.tip, "Kelvane ");
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TrayAboutTest, RefusedTrayIconIsReportedOnceAndStartUpGoesOn) {
  // Set before Start, because the icon is added during start-up.
  shell.refuseTrayAdd = true;
  CMainFrame& f = Start();
  // The whole list is compared, so a second report or any other message would fail here too.
  EXPECT_EQ(shell.messages,
            (std::vector<MessageRecord>{{"Could not load Icon", "Status", platform::MessageButtons::Ok}}));
  EXPECT_FALSE(shell.trayIconShown);
  // The menu bar, port and title show that start-up ran to its end after the refusal.
  EXPECT_FALSE(shell.menuBar.empty());
  EXPECT_EQ(f.m_strPortName, "COM8:");
  EXPECT_EQ(shell.title, "Kelvane");
}

TEST_F(TrayAboutTest, DesktopWithoutATraySaysNothing) {
  shell.noTray = true;
  Start();
  // Exit is sent before the messages are checked, so the silence covers closing as well as
  // start-up.
  shell.SendCommand(res::kCmdExit);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(shell.windowClosed);
}

TEST_F(TrayAboutTest, TapOnTheIconBringsTheWindowForwardAndPaintsItInFull) {
  CMainFrame& f = Start();
  // Cleared so that the full paint below can come only from the tap, not from a flag left set by
  // start-up.
  f.m_bRedrawBackground = false;
  shell.screen().setPixel(0, 0, kMarker);  // covered by another program
  const int repaintsBefore = shell.repaints;
  shell.SendWindowMessage(res::kTrayNotifyMessage, 121, res::kWmLButtonDown);
  EXPECT_EQ(shell.bringToFrontCount, 1);
  EXPECT_EQ(shell.repaints, repaintsBefore + 1);
  // The marker is gone and the background is back, so the paint was not limited to changed parts.
  EXPECT_EQ(shell.screen().pixel(0, 0), f.m_hBackground->pixel(0, 0));
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TrayAboutTest, OtherEventsOnTheIconDoNothing) {
  CMainFrame& f = Start();
  shell.screen().setPixel(0, 0, kMarker);
  const int repaintsBefore = shell.repaints;
  for (std::intptr_t event : {std::intptr_t{res::kWmLButtonUp}, std::intptr_t{0x0200}, std::intptr_t{0x0203},
                              std::intptr_t{0x0204}, std::intptr_t{0}}) {
    // Cleared for each event, so that one which sets the flag is named in the failure and does not
    // affect the next.
    f.m_bRedrawBackground = false;
    shell.SendWindowMessage(res::kTrayNotifyMessage, 121, event);
    EXPECT_FALSE(f.m_bRedrawBackground) << event;
  }
  EXPECT_EQ(shell.bringToFrontCount, 0);
  EXPECT_EQ(shell.repaints, repaintsBefore);
  EXPECT_EQ(shell.screen().pixel(0, 0), kMarker);
}

TEST_F(TrayAboutTest, AboutCommandRunsTheAboutBoxAndChangesNothing) {
  CMainFrame& f = Start();
  const std::set<unsigned> checksBefore = shell.CheckedCommands();
  const int repaintsBefore = shell.repaints;
  // The box is closed both ways, since neither answer may change the window.
  for (int result : {platform::kDialogCancel, platform::kDialogOk}) {
    shell.aboutBoxResult = result;
    shell.SendCommand(res::kCmdAbout);
  }
  EXPECT_EQ(shell.aboutBoxCount, 2);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.CheckedCommands(), checksBefore);
  EXPECT_EQ(shell.repaints, repaintsBefore);
  EXPECT_EQ(shell.title, "Kelvane");
  EXPECT_FALSE(shell.windowClosed);
  EXPECT_EQ(f.m_nPage, 0);
}

struct Prompt {
  bool isCommand;  // else a window message
  unsigned number;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Prompt;
// failures then name the row instead of dumping its bytes.
void PrintTo(const Prompt& p, std::ostream* os) {
  *os << (p.isCommand ? "command " : "message ") << p.number;
}

class PromptTest : public test::FrameTest, public ::testing::WithParamInterface<Prompt> {};

TEST_P(PromptTest, ShowsItsPromptCaptionedToolbar) {
  CMainFrame& f = Start();
  const Prompt& p = GetParam();
  const std::set<unsigned> checksBefore = shell.CheckedCommands();
  if (p.isCommand) {
    // Called on the frame itself, as the returned true, meaning handled, is part of what is
    // checked.
    EXPECT_TRUE(f.OnCommand(p.number));
  } else {
    EXPECT_TRUE(f.OnMessage(p.number, 0, 0));
  }
  EXPECT_EQ(shell.messages, (std::vector<MessageRecord>{{p.text, "Toolbar", platform::MessageButtons::Ok}}));
  EXPECT_EQ(shell.CheckedCommands(), checksBefore);
  EXPECT_FALSE(shell.windowClosed);
}

INSTANTIATE_TEST_SUITE_P(Auxiliary, PromptTest,
                         ::testing::Values(Prompt{true, 57634, "Copies the current selection to the clipboard"},
                                           Prompt{true, 57637, "Pastes the clipboard to the document"},
                                           Prompt{true, 57643, "Undoes the last edit command"},
                                           Prompt{true, 1, "OK adornment"},
                                           Prompt{false, res::kWmHelp, "Help adornment"}));

}  // namespace
