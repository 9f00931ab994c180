/*
 * Checks the tray icon at two levels: on the shell alone, where the fixture's messages and paints
 * record what reaches the window, and on the whole frame, where a click has to restore and repaint
 * it. Clicks are made by emitting the icon's activated signal, and their effects are checked at
 * once without running the event loop, so they must arrive synchronously. An icon has to be
 * registered first: the shell tests add one with Request, the frame has one after Start.
 */
#include <QSystemTrayIcon>

#include "platform/qt/screen_widget.h"
#include "platform/qt/status_line_widget.h"
#include "qt_frame.h"

namespace {

class TrayTest : public test::QtShellTest {
 protected:
  void SetUp() override { CreateMainWindow(); }
  // A click brings 33218 back as the message and 121 as its wParam.
  static platform::TrayIconRequest Request() { return {121, 33218, 121, "Kelvane ", res::TrayMenu(false)}; }
};

TEST_F(TrayTest, TheIconShowsIcon121WithItsTip) {
  ASSERT_TRUE(shell.AddTrayIcon(Request()));
  ASSERT_NE(shell.trayIcon(), nullptr);
  EXPECT_EQ(shell.trayIcon()->toolTip(), "Kelvane ");
  // QIcon may give a smaller pixmap than asked for, and an empty one for a null icon, so the full
  // size shows a real image.
  EXPECT_EQ(shell.trayIcon()->icon().pixmap(16, 16).size(), QSize(16, 16));
  // One registration per identifier.
  EXPECT_FALSE(shell.AddTrayIcon(Request()));
}

TEST_F(TrayTest, ClicksReachTheWindowAsTheCallbackMessage) {
  ASSERT_TRUE(shell.AddTrayIcon(Request()));
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    std::intptr_t lParam;
  };
  const Case cases[] = {{QSystemTrayIcon::Trigger, 0x0201},
                        {QSystemTrayIcon::DoubleClick, 0x0203},
                        {QSystemTrayIcon::Context, 0x0204},
                        {QSystemTrayIcon::MiddleClick, 0x0207}};
  for (const Case& c : cases) {
    messages.clear();
    emit shell.trayIcon()->activated(c.reason);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, 33218u);
    EXPECT_EQ(messages[0].wParam, 121u);
    EXPECT_EQ(messages[0].lParam, c.lParam);
  }
  messages.clear();
  // A reason outside the table must send nothing at all.
  emit shell.trayIcon()->activated(QSystemTrayIcon::Unknown);
  EXPECT_TRUE(messages.empty());
}

TEST_F(TrayTest, BringingTheHiddenWindowForwardShowsItAndPaintsItOnce) {
  // Hiding leaves the minimized state set, so BringToFront has both to undo.
  shell.window()->showMinimized();
  shell.window()->hide();
  const int paintsBefore = paints;
  shell.BringToFront();
  EXPECT_TRUE(shell.window()->isVisible());
  EXPECT_FALSE(shell.window()->isMinimized());
  EXPECT_EQ(paints, paintsBefore + 1);
}

TEST_F(TrayTest, RemovingTakesTheIconAwayOnce) {
  EXPECT_FALSE(shell.RemoveTrayIcon(121));  // nothing registered
  ASSERT_TRUE(shell.AddTrayIcon(Request()));
  // A wrong identifier must leave the icon in place, or the next removal would fail.
  EXPECT_FALSE(shell.RemoveTrayIcon(122));
  EXPECT_TRUE(shell.RemoveTrayIcon(121));
  EXPECT_EQ(shell.trayIcon(), nullptr);
  EXPECT_FALSE(shell.RemoveTrayIcon(121));
  EXPECT_TRUE(shell.AddTrayIcon(Request()));
}

}  // namespace

namespace {

class FrameTrayTest : public test::QtFrameTest {};

TEST_F(FrameTrayTest, ATapOnTheIconBringsTheHiddenWindowBackPaintedInFull) {
  CMainFrame& f = Start();
  ASSERT_NE(shell.trayIcon(), nullptr);
  // Its own tip over the status bar's line.
  EXPECT_EQ(shell.trayIcon()->toolTip(), QString("Kelvane \n") + shell.statusLine()->text());
  shell.window()->showMinimized();
  shell.window()->hide();
  // The frame buffer loses its picture; only a full paint brings it back.
  shell.screen()->frameBuffer().setPixel(0, 0, 0xFFFF00FFu);

  // A Context click must leave the window hidden, so that the showing below is the work of Trigger
  // alone.
  emit shell.trayIcon()->activated(QSystemTrayIcon::Context);
  EXPECT_FALSE(shell.window()->isVisible());

  emit shell.trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(shell.window()->isVisible());
  EXPECT_FALSE(shell.window()->isMinimized());
  // First the buffer, then what the widget draws: the magenta pixel must be gone from both.
  EXPECT_EQ(shell.screen()->frameBuffer().pixel(0, 0), f.m_hBackground->pixel(0, 0));
  EXPECT_EQ(shell.screen()->grab().toImage().pixel(0, 0), f.m_hBackground->pixel(0, 0));
}

}  // namespace
