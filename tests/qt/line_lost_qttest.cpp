// The real window, offscreen, when the line goes away under it.
#include <QAction>
#include <filesystem>

#include "qt_frame.h"
#include "serial/reader_thread.h"
#include "support/grid_text.h"
#include "support/nmea.h"
#include "support/pty_peer.h"

namespace {

using test::GridIsAllDashes;

class WindowLineTest : public test::QtFrameTest {
 protected:
  // A new box on a new pseudo-terminal, where COM8: leads.
  void PlugInBox() {
    box = std::make_unique<test::PtyPeer>();
    // The link has to go first because create_symlink fails on a path that exists; on the first
    // call there is nothing to remove, which is no error. The settings file names the link and not
    // the device, so a second call points COM8 at the new terminal without the settings being
    // rewritten.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(box->devicePath(), link);
  }
  bool SendBlock(const std::string& text) {
    std::string block = text;
    // Pads with spaces up to exactly one block; a text longer than kBlockSize would be cut, losing
    // its end.
    block.resize(serial::kBlockSize, ' ');
    return box->Send(block);
  }
  QString Title() const { return shell.window()->windowTitle(); }

  std::string link = dir.File("COM8-link");
  std::unique_ptr<test::PtyPeer> box;
};

TEST_F(WindowLineTest, ALineThatGoesAwayShowsDisconnectedAndConnectOpensItAgainWhenItIsBack) {
  PlugInBox();
  WriteSettingsFile("[Ports]\nCOM8=" + link + "\n");
  CMainFrame& f = Start();
  QAction* connect = shell.MenuAction(res::kCmdConnect);
  ASSERT_NE(connect, nullptr);
  connect->trigger();  // the command comes once the menu has closed
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return f.m_bConnected; }));
  EXPECT_TRUE(connect->isChecked());
  ASSERT_TRUE(SendBlock(test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP0")));
  // The grid must hold a reading before the hang-up, or the all-dashes check after it would pass
  // with nothing cleared.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !GridIsAllDashes(f.m_nGrid); }));

  box->HangUp();  // the adapter is pulled, the box switched off
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !f.m_bConnected; }));
  EXPECT_EQ(Title(), "KELVANE: disconnected");
  EXPECT_FALSE(connect->isChecked());
  EXPECT_TRUE(GridIsAllDashes(f.m_nGrid));
  EXPECT_EQ(f.m_hPort, nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  PlugInBox();
  connect->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return f.m_bConnected; }));
  EXPECT_TRUE(connect->isChecked());
  EXPECT_EQ(Title(), "connected");
  // 21.5 differs from the 19.5 sent before the hang-up, so row 0 can only match with data from the
  // new terminal.
  ASSERT_TRUE(SendBlock(test::NmeaSentence("IIXDR,C,21.5,C,AIRTMP0")));
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return test::RowText(f.m_nGrid, 0) == "AIRTMP21.5C"; }));
}

}  // namespace
