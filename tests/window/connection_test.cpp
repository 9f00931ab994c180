#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <termios.h>

#include <cerrno>

#include "platform/posix/posix_serial.h"
#include "serial_frame_fixture.h"
#include "support/grid_text.h"
#include "support/refused_syscalls.h"

namespace {

using test::Block;
using namespace std::chrono_literals;

using test::GridIsAllDashes;

class SerialConnectionTest : public test::SerialFrameTest {
 protected:
  void ExpectDisconnectedAfter(const std::vector<std::string>& messages) {
    EXPECT_EQ(MessageTexts(), messages);
    EXPECT_FALSE(frame->m_bConnected);
    EXPECT_EQ(frame->m_hPort, nullptr);
    EXPECT_EQ(frame->m_hReadThread, nullptr);
    EXPECT_FALSE(shell.checks.at(res::kCmdConnect));
    EXPECT_EQ(shell.title, "Kelvane");
    // Nothing is left holding the port.
    platform::PosixSerialPorts other;
    EXPECT_NE(other.Open(box->devicePath()), nullptr);
  }
};

TEST_F(SerialConnectionTest, ConnectOpensTheLineAtTheBaudRateAndSendsTheGSentence) {
  StartOn(4800);
  Connect();
  EXPECT_TRUE(frame->m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.title, "connected");
  EXPECT_TRUE(shell.checks.at(res::kCmdConnect));
  EXPECT_TRUE(ReaderRunning());
  EXPECT_EQ(box->Receive(100, 300ms), "$PQRVC,G");
  const termios line = box->Settings();
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B4800));
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

// Settings commands only store what they show: the open line keeps its port and its speed,
// and the new port and rate are taken at the next CONNECT that opens a port.
TEST_F(SerialConnectionTest, SettingsChosenWhileConnectedWaitForTheNextConnect) {
  test::PtyPeer other;
  WriteSettingsFile("[Ports]\nCOM8=" + dir.File("COM8-link") + "\nCOM3=" + other.devicePath() + "\n");
  CMainFrame& f = StartOn(19200);
  ConnectAndTakeG();
  const platform::SerialDevice* const line = f.m_hPort.get();
  for (const unsigned command : {148u, 183u}) shell.SendCommand(command);  // "COM 3", "4800"
  EXPECT_EQ(f.m_nComPort, 2);
  EXPECT_EQ(f.m_strPortName, "COM3:");
  EXPECT_EQ(f.m_nBaudRate, 4800);
  EXPECT_TRUE(f.m_bConnected);
  EXPECT_EQ(f.m_hPort.get(), line);
  EXPECT_TRUE(ReaderRunning());
  EXPECT_FALSE(shell.checks.at(res::kCmdConnect));  // the rebuilt bar carries no mark for it
  EXPECT_TRUE(shell.messages.empty());
  const termios settings = box->Settings();
  EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B19200));
  // The line works on as before.
  ASSERT_TRUE(box->Send(Block(test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP0"))));
  ASSERT_TRUE(RunUntilBlocks(1));
  EXPECT_EQ(test::RowText(f.m_nGrid, 0), "AIRTMP19.5C");
  shell.SendCommand(res::kCmdBoxNextPage);
  EXPECT_EQ(box->Receive(8, 2s), "$PQRVC,N");

  Connect();  // closes
  shell.messages.clear();
  Connect();  // opens COM3: at 4800 bit/s
  EXPECT_TRUE(f.m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(other.Receive(8, 2s), "$PQRVC,G");
  const termios reopened = other.Settings();
  EXPECT_EQ(cfgetospeed(&reopened), static_cast<speed_t>(B4800));
}

TEST_F(SerialConnectionTest, LiveBlocksReachTheGridAndTheStatusHeadsTheNextTitle) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  ASSERT_TRUE(
      box->Send(Block(test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP0") + test::NmeaSentence("PQRVS,PAGE 2 ,OK,19200,1"))));
  ASSERT_TRUE(RunUntilBlocks(1));
  EXPECT_EQ(blockStatuses, std::vector<std::string>{"PAGE 2 "});
  EXPECT_EQ(test::RowText(f.m_nGrid, 0), "AIRTMP19.5C");
  EXPECT_EQ(f.m_strCaptureValue[0].substr(0, 22), "$IIXDR,C,19.5,C,AIRTMP");
  EXPECT_EQ(shell.title, "connected");  // the title was set when the connection opened

  Connect();  // disconnects
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  EXPECT_EQ(shell.title, "PAGE 2 connected");
}

TEST_F(SerialConnectionTest, ConnectAgainDisconnectsBlanksTheGridAndStopsTheReader) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  ASSERT_TRUE(box->Send(Block(test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP0"))));
  ASSERT_TRUE(RunUntilBlocks(1));
  ASSERT_FALSE(GridIsAllDashes(f.m_nGrid));

  Connect();
  EXPECT_EQ(shell.messages,
            (std::vector<test::MessageRecord>{{" port failed initalized", "Status", platform::MessageButtons::Ok}}));
  EXPECT_FALSE(f.m_bConnected);
  EXPECT_TRUE(GridIsAllDashes(f.m_nGrid));
  EXPECT_EQ(shell.title, "KELVANE: disconnected");
  EXPECT_FALSE(shell.checks.at(res::kCmdConnect));
  EXPECT_EQ(f.m_hPort, nullptr);
  EXPECT_EQ(f.m_hReadThread, nullptr);

  // The box goes on sending; nothing reaches the grid any more.
  box->Send(Block(test::NmeaSentence("IIXDR,C,88.8,C,AIRTMP0")));
  shell.RunUntil([] { return false; }, 200ms);
  EXPECT_EQ(blockStatuses.size(), 1u);
  EXPECT_TRUE(GridIsAllDashes(f.m_nGrid));
}

TEST_F(SerialConnectionTest, PortsThatCannotBeOpenedFailWithBothMessages) {
  struct Case {
    const char* what;
    std::string portName;
    std::string device;      // what COM8: links to
    std::string secondLine;  // the device and why it refused
  };
  // The reason names the device as the settings give it.
  const std::string com8 = dir.File("COM8-link");
  for (const Case& c : {Case{"no device", "COM8:", dir.File("no-such-device"), "\n" + com8 + ": no such device"},
                        Case{"empty port name", "", box->devicePath(), "\nno device is set for the port"},
                        Case{"not a terminal", "COM8:", "/dev/null", "\n" + com8 + ": not a serial port"}}) {
    SCOPED_TRACE(c.what);
    PlugIn(c.device);
    shell.messages.clear();
    frame.reset();
    StartOn().m_strPortName = c.portName;
    Connect();
    PlugIn(box->devicePath());
    ExpectDisconnectedAfter({"Unable to open the port" + c.secondLine, "Unable to Initialize  the port"});
    EXPECT_EQ(shell.messages[0].caption, "Error");
    EXPECT_EQ(shell.messages[1].caption, "Error");
  }
}

TEST_F(SerialConnectionTest, APortHeldByAnotherOpenerIsRefused) {
  StartOn();
  platform::PosixSerialPorts other;
  {
    auto held = other.Open(box->devicePath());
    ASSERT_NE(held, nullptr);
    Connect();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Unable to open the port\n" + dir.File("COM8-link") +
                                                            ": the port is in use by another program",
                                                        "Unable to Initialize  the port"}));
    EXPECT_FALSE(frame->m_bConnected);
  }
  shell.messages.clear();
  Connect();
  EXPECT_TRUE(frame->m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(SerialConnectionTest, ARateTermiosCannotSetFailsTheConfigurationAndClosesThePortAgain) {
  StartOn(12345);
  Connect();
  ExpectDisconnectedAfter({"Unable to configure the serial port", "Unable to Initialize  the port"});

  // Closed again, the port opens at the next CONNECT.
  frame->m_nBaudRate = 9600;
  shell.messages.clear();
  Connect();
  EXPECT_TRUE(frame->m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(SerialConnectionTest, ADeviceThatVanishesBeforeItsTimeOutsFailsThatStep) {
  serialPorts.beforeOperation = [this](const std::string& operation) {
    if (operation == "SetTimeouts") box->HangUp();
  };
  StartOn();
  Connect();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Unable to set the time-out parameters", "Unable to Initialize  the port"}));
  EXPECT_FALSE(frame->m_bConnected);
  EXPECT_EQ(frame->m_hPort, nullptr);
  EXPECT_FALSE(shell.checks.at(res::kCmdConnect));
}

// CONNECT on a UI thread whose system calls `numbers` the kernel refuses with `error`.
void ConnectRefusing(test::ScriptedShell& shell, std::initializer_list<long> numbers, int error) {
  test::RunRefusingSyscalls(numbers, error, [&shell] { shell.SendCommand(res::kCmdConnect); });
}

TEST_F(SerialConnectionTest, NoReadThreadFailsTheConnection) {
  StartOn();
  ConnectRefusing(shell, {SYS_clone, SYS_clone3}, EAGAIN);
  if (shell.messages.empty()) GTEST_SKIP() << "no seccomp filters here";
  ExpectDisconnectedAfter({"Unable to create the read thread", "Unable to Initialize  the port"});
}

TEST_F(SerialConnectionTest, APriorityThatCannotBeLoweredFailsTheConnectionAndEndsTheReader) {
  StartOn();
  // The message box runs the UI thread's loop: a block sent while it shows must not be taken.
  shell.onMessageBox = [this](const test::MessageRecord& m) {
    if (m.text != "Unable to set thread priority") return;
    box->Send(Block(test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP0")));
    shell.RunUntil([this] { return !blockStatuses.empty(); }, 500ms);
  };
  ConnectRefusing(shell, {SYS_setpriority}, EPERM);
  shell.onMessageBox = nullptr;
  if (shell.messages.empty()) GTEST_SKIP() << "no seccomp filters here";
  ExpectDisconnectedAfter({"Unable to set thread priority", "Unable to Initialize  the port"});
  EXPECT_TRUE(blockStatuses.empty());
  // The box sends; no reader is left to take it.
  box->Send(Block(test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP0")));
  shell.RunUntil([] { return false; }, 200ms);
  EXPECT_TRUE(blockStatuses.empty());
}

TEST_F(SerialConnectionTest, AHangUpClosesTheConnectionAndTheNextConnectOpensTheBoxOnceItIsBack) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  ASSERT_TRUE(box->Send(Block(test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP0"))));
  ASSERT_TRUE(RunUntilBlocks(1));
  ASSERT_FALSE(GridIsAllDashes(f.m_nGrid));
  const int repaints = shell.repaints;
  box->HangUp();  // the box's end of the line closes
  ASSERT_TRUE(shell.RunUntil([&] { return !f.m_bConnected; }, 2s));
  // As CONNECT's close shows it, without its message.
  EXPECT_TRUE(GridIsAllDashes(f.m_nGrid));
  EXPECT_EQ(shell.title, "KELVANE: disconnected");
  EXPECT_FALSE(shell.checks.at(res::kCmdConnect));
  EXPECT_EQ(f.m_hPort, nullptr);
  EXPECT_EQ(f.m_hReadThread, nullptr);
  EXPECT_TRUE(f.m_bRedrawBackground);
  EXPECT_GT(shell.repaints, repaints);
  EXPECT_TRUE(shell.messages.empty());

  ReplaceBox();
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(box->Receive(8, 2s), "$PQRVC,G");
  ASSERT_TRUE(box->Send(Block(test::NmeaSentence("PQRVS,BACK,OK,19200,1"))));
  ASSERT_TRUE(RunUntilBlocks(2));
  EXPECT_EQ(blockStatuses.back(), "BACK");
  EXPECT_EQ(shell.title, "connected");
}

TEST_F(SerialConnectionTest, ConnectAfterTheBoxVanishedFailsCleanly) {
  StartOn();
  Unplug();
  Connect();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Unable to open the port\n" + dir.File("COM8-link") + ": no such device",
                                      "Unable to Initialize  the port"}));
  EXPECT_FALSE(frame->m_bConnected);
}

TEST_F(SerialConnectionTest, ClosingTheWindowWhileConnectedStopsTheReaderAndDropsWhatItHandedOver) {
  StartOn();
  ConnectAndTakeG();
  // Two blocks: the reader hands over the first and waits; the UI thread never takes it.
  ASSERT_TRUE(box->Send(Block("first") + Block("second")));
  // A loaded machine may be slow to bring the reader its block.
  ASSERT_TRUE(shell.WaitUntilPosted(10s)) << "set-up: the reader handed no block over";
  Close();
  // The block posted before the close finds no window and does nothing.
  shell.RunPosted();
  EXPECT_TRUE(blockStatuses.empty());
  // The port is free again.
  platform::PosixSerialPorts other;
  EXPECT_NE(other.Open(box->devicePath()), nullptr);
}

}  // namespace
