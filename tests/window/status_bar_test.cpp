// The status bar's line and the port picker, on the window with a pseudo-terminal as its box
// and the test's clock.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/posix/serial_devices.h"
#include "serial_frame_fixture.h"

namespace {

using test::Block;

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
using test::Sentence;

class StatusBarTest : public test::SerialFrameTest {
 protected:
  std::string Line(const std::string& state) const {
    return "COM8: " + dir.File("COM8-link") + " | 19200 baud | " + state;
  }
  // Sends `block`, one whole second after the last, and waits for its paint.
  void SendAt(std::int64_t second, const std::string& block) {
    clock.now = start_ + second;
    const std::size_t painted = blockStatuses.size();
    ASSERT_TRUE(box->Send(Block(block)));
    ASSERT_TRUE(RunUntilBlocks(painted + 1));
  }
  std::int64_t start_ = clock.now;
};

TEST_F(StatusBarTest, TheLineFollowsTheConnectionTheBlocksAndTheBoxStatus) {
  StartOn();
  shell.SendCommand(res::kCmdBaud19200);  // a change of setting shows at once
  EXPECT_EQ(shell.statusText, Line("disconnected"));
  EXPECT_EQ(shell.timers.at(CMainFrame::kStatusTimerId), std::chrono::seconds(1));
  ConnectAndTakeG();
  EXPECT_EQ(shell.statusText, Line("connected | 0 blocks/s"));
  // The title keeps its own text; the bar gives the box's status text as each block brings it.
  EXPECT_EQ(shell.title, "connected");
  SendAt(0, Sentence("PQRVS,PAGE 1,OK,19200,1"));
  SendAt(0, Sentence("SDMTW,18.2,C"));
  EXPECT_EQ(shell.statusText, Line("connected | 0 blocks/s"));
  SendAt(1, Sentence("PQRVS,PAGE 2,OK,19200,1"));
  EXPECT_EQ(shell.statusText, Line("connected | 2 blocks/s | PAGE 2"));
  EXPECT_EQ(shell.title, "connected");
  // A quiet line shows no blocks at the next ticks of the timer.
  clock.now = start_ + 3;
  shell.SendWindowMessage(res::kWmTimer, CMainFrame::kStatusTimerId, 0);
  EXPECT_EQ(shell.statusText, Line("connected | 0 blocks/s | PAGE 2"));
  EXPECT_EQ(shell.trayTip, "Kelvane \n" + shell.statusText);
  Connect();
  EXPECT_EQ(shell.statusText, Line("disconnected"));
}

// The line is current after each block: the tick, there for a line gone quiet, waits a
// whole period again from each block on, so that it does not wake the window between them.
TEST_F(StatusBarTest, EachBlockStartsTheTicksPeriodAnew) {
  StartOn();
  ConnectAndTakeG();
  const int starts = shell.timerStarts[CMainFrame::kStatusTimerId];
  SendAt(0, Sentence("PQRVS,PAGE 1,OK,19200,1"));
  SendAt(0, Sentence("PQRVS,PAGE 2,OK,19200,1"));
  EXPECT_EQ(shell.timerStarts[CMainFrame::kStatusTimerId], starts + 2);
  EXPECT_EQ(shell.timers.at(CMainFrame::kStatusTimerId), std::chrono::seconds(1));
}

TEST_F(StatusBarTest, TenSecondsOfBlocksWithoutAKnownSentenceWarnOfTheRate) {
  StartOn();
  // Keys of no known kind on every page: the warning looks at the sentences, not the keys.
  frame->m_strPageKey = {};
  ConnectAndTakeG();
  const std::string noise = "\x9f\x03\xfe\x81 $IIX 0x\xff";
  for (int second = 0; second < 10; ++second) SendAt(second, noise);
  EXPECT_EQ(shell.statusText.find("No sentences"), std::string::npos) << shell.statusText;
  SendAt(10, noise);
  EXPECT_EQ(shell.statusText, Line("connected | 1 blocks/s | No sentences recognised: check the baud rate"));
  // One sentence of the box's own ends it.
  SendAt(11, Sentence("PQRVS,SET 1,OK,19200,1"));
  EXPECT_EQ(shell.statusText, Line("connected | 1 blocks/s | SET 1"));
}

TEST_F(StatusBarTest, ARecordingShowsItsCountOfRecords) {
  StartOn();
  ConnectAndTakeG();
  frame->m_strCapturePath = dir.File("log.txt");
  shell.SendCommand(res::kCmdRecord);
  EXPECT_EQ(shell.statusText, Line("recording, 0 records | 0 blocks/s"));
  ASSERT_EQ(shell.trayMenu.at(1).text, "Stop Recording");
  SendAt(5, Sentence("SDMTW,18.2,C"));
  SendAt(6, Sentence("SDMTW,18.3,C"));
  EXPECT_EQ(shell.statusText, Line("recording, 2 records | 1 blocks/s"));
  shell.SendCommand(res::kCmdRecord);
  EXPECT_EQ(shell.statusText, Line("connected | 1 blocks/s"));
  EXPECT_EQ(shell.trayMenu.at(1).text, "Start Recording Now");
}

class PortPickerTest : public test::SerialFrameTest {
 protected:
  // A /dev tree with two adapters by id, and the nodes they lead to among others.
  PortPickerTest() {
    namespace fs = std::filesystem;
    const fs::path dev = fs::path(tree.path()) / "dev";
    fs::create_directories(dev / "serial" / "by-id");
    for (const char* node : {"ttyS1", "ttyUSB10", "ttyS0", "ttyACM0", "ttyUSB2", "ttyUSB0", "tty0", "ttySX", "null"}) {
      std::ofstream(dev / node).put('\n');
    }
    fs::create_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink("../../ttyACM0", dev / "serial" / "by-id" / "usb-Prolific_Technology_Inc._USB-Serial-if00");
    serialPorts.deviceRoot = tree.path().string();
  }
  std::string Dev(const std::string& name) const { return tree.path().string() + "/dev/" + name; }
  test::TempDir tree;
};

TEST_F(PortPickerTest, TheListGivesTheAdaptersByIdFirstThenTheDevicesInNumberOrder) {
  const std::vector<platform::SerialDeviceName> expected = {
      {Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), "FTDI FT232R USB UART A50285BI, ttyUSB0"},
      {Dev("serial/by-id/usb-Prolific_Technology_Inc._USB-Serial-if00"),
       "Prolific Technology Inc. USB-Serial, ttyACM0"},
      {Dev("ttyUSB0"), ""},
      {Dev("ttyUSB2"), ""},
      {Dev("ttyUSB10"), ""},
      {Dev("ttyACM0"), ""},
      {Dev("ttyS0"), ""},
      {Dev("ttyS1"), ""},
  };
  EXPECT_EQ(serialPorts.ListDevices(), expected);
  // A tree without the folders lists nothing.
  test::TempDir empty;
  EXPECT_TRUE(platform::ListSerialDevices(empty.path().string()).empty());
}

TEST_F(PortPickerTest, TheChosenDeviceBecomesThePortsEntryForTheNextConnect) {
  CMainFrame& f = StartOn();
  shell.choiceAnswers = {std::nullopt};
  shell.SendCommand(res::kCmdPortDevice);
  ASSERT_EQ(shell.choiceDialogs.size(), 1u);
  const platform::ChoiceRequest& shown = shell.choiceDialogs[0];
  EXPECT_EQ(shown.caption, "Port device");
  EXPECT_EQ(shown.label, "The device for COM8:");
  ASSERT_EQ(shown.items.size(), 8u);
  EXPECT_EQ(shown.items[0], Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0") +
                                "  (FTDI FT232R USB UART A50285BI, ttyUSB0)");
  EXPECT_EQ(shown.items[2], Dev("ttyUSB0"));
  EXPECT_EQ(settings.PortDevicePath("COM8:"), dir.File("COM8-link")) << "Cancel changes nothing";

  shell.choiceAnswers = {1};
  shell.SendCommand(res::kCmdPortDevice);
  const std::string chosen = Dev("serial/by-id/usb-Prolific_Technology_Inc._USB-Serial-if00");
  EXPECT_EQ(settings.PortDevicePath("COM8:"), chosen);
  EXPECT_NE(FileText(SettingsFilePath()).find("COM8=" + chosen), std::string::npos) << FileText(SettingsFilePath());
  EXPECT_EQ(shell.statusText, "COM8: " + chosen + " | 19200 baud | disconnected");
  // Shown again, the list marks the mapped device.
  shell.SendCommand(res::kCmdPortDevice);
  EXPECT_EQ(shell.choiceDialogs.back().current, 1);

  // The next CONNECT opens it: a plain file, which is no serial port, says so.
  Connect();
  EXPECT_FALSE(f.m_bConnected);
  EXPECT_EQ(MessageTexts().at(0), "Unable to open the port\n" + chosen + ": not a serial port");
}

}  // namespace
