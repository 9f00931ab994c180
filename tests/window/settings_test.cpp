/*
 * Checks how the frame takes its settings from a file at start, shows them in its fields, menu
 * checks and bitmaps, and stores them again. A test writes the file first, since Start() reads it,
 * then sends commands through the shell and looks at the frame or at StoredSetting. Menu commands
 * change the running frame, and the Exit command saves; Close() on its own leaves the file as it
 * was. Later tests supply unusable values and files or folders that refuse access, where the frame
 * must fall back to defaults without a message. The last ones cover the [Ports] map from port
 * names to device paths.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources.h"
#include "support/frame_fixture.h"
#include "support/refused_syscalls.h"

namespace {

using Checked = std::set<unsigned>;

// IIXDR0_8, COM 8, 9600, 1 SEC, Day.
const Checked kDefaultChecks = {119, 153, 184, 154, 179};

// Reads in binary, so that a comparison covers the exact bytes. A file that cannot be opened gives
// an empty string, which fails against the non-empty texts the tests expect.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SettingsTest : public test::FrameTest {
 protected:
  // Covers all four settings and what follows from them. The stored port is an index from 0, so 7
  // goes with COM8:, and display type 0 goes with the Day bitmaps.
  void ExpectDefaults(const CMainFrame& f) {
    EXPECT_EQ(f.m_nComPort, 7);
    EXPECT_EQ(f.m_strPortName, "COM8:");
    EXPECT_EQ(f.m_nBaudRate, 9600);
    EXPECT_EQ(f.m_nCaptureInterval, 1);
    EXPECT_EQ(f.m_nDisplayType, 0);
    EXPECT_EQ(shell.CheckedCommands(), kDefaultChecks);
    EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpDayBackground));
    EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpDayGlyphs));
  }
};

TEST_F(SettingsTest, FirstStartUsesTheDefaultsAndCreatesTheKey) {
  // Without this the test could not tell a file made by Start() from one that was already there.
  ASSERT_FALSE(std::filesystem::exists(SettingsFilePath()));
  CMainFrame& f = Start();
  ExpectDefaults(f);
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
  EXPECT_FALSE(StoredSetting("ComPort").has_value());  // created empty
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.title, "Kelvane");
}

TEST_F(SettingsTest, StoredValuesAreUsedAndApplyTheirTheme) {
  // Each value differs from its default, so a setting that was not read would show.
  WriteSettingsFile("[General]\nBaudRate=19200\nComPort=2\nCaptureInterval=300\nDisplayType=1\n");
  CMainFrame& f = Start();
  EXPECT_EQ(f.m_nBaudRate, 19200);
  EXPECT_EQ(f.m_nComPort, 2);
  EXPECT_EQ(f.m_strPortName, "COM3:");
  EXPECT_EQ(f.m_nCaptureInterval, 300);
  EXPECT_EQ(f.m_nDisplayType, 1);
  // Beside 119, which stays, there is one id per setting: 148 lies five below 153 just as COM3
  // lies five below COM8.
  EXPECT_EQ(shell.CheckedCommands(), (Checked{119, 148, 185, 161, 180}));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpNightBackground));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpNightGlyphs));
}

// One stored value that no menu item stands for. `checks` is the default set without the id of
// that setting's group, and `portName` stays COM8: unless the port itself is the value under test.
struct OutsideChoice {
  const char* name;
  std::int32_t value;
  std::string portName;
  Checked checks;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it, so it must
// stay in the namespace of OutsideChoice.
void PrintTo(const OutsideChoice& c, std::ostream* os) {
  *os << c.name << "=" << c.value;
}

class OutsideChoicesTest : public SettingsTest, public ::testing::WithParamInterface<OutsideChoice> {};

TEST_P(OutsideChoicesTest, ValueIsKeptUsedAndWrittenBackByExit) {
  const OutsideChoice& c = GetParam();
  // Only one key is written; the other three settings take their defaults, which is why their
  // checks remain in `c.checks`.
  WriteSettingsFile(std::string("[General]\n") + c.name + "=" + std::to_string(c.value) + "\n");
  CMainFrame& f = Start();
  EXPECT_EQ(f.m_strPortName, c.portName);
  EXPECT_EQ(shell.CheckedCommands(), c.checks);
  EXPECT_TRUE(shell.messages.empty());

  shell.SendCommand(res::kCmdExit);
  EXPECT_TRUE(shell.windowClosed);
  // The value must come back unchanged, neither clamped nor replaced by a default, even where it
  // gave an empty port name.
  EXPECT_EQ(StoredSetting(c.name), c.value);
}

// Ports 8 to 10 still have names but no menu item; 11 and the negative ones have neither. The
// lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int, so
// negating it would give a wider type that braces refuse to narrow.
INSTANTIATE_TEST_SUITE_P(Stored, OutsideChoicesTest,
                         ::testing::Values(OutsideChoice{"ComPort", 8, "COM9:", {119, 184, 154, 179}},
                                           OutsideChoice{"ComPort", 9, "COM10:", {119, 184, 154, 179}},
                                           OutsideChoice{"ComPort", 10, "COM11:", {119, 184, 154, 179}},
                                           OutsideChoice{"ComPort", 11, "", {119, 184, 154, 179}},
                                           OutsideChoice{"ComPort", -1, "", {119, 184, 154, 179}},
                                           OutsideChoice{"ComPort", -2147483647 - 1, "", {119, 184, 154, 179}},
                                           OutsideChoice{"BaudRate", 57600, "COM8:", {119, 153, 154, 179}},
                                           OutsideChoice{"CaptureInterval", 0, "COM8:", {119, 153, 184, 179}},
                                           OutsideChoice{"DisplayType", 2, "COM8:", {119, 153, 184, 154}}));

TEST_F(SettingsTest, DisplayTypeOtherThanDayOrNightKeepsTheStartUpBitmaps) {
  WriteSettingsFile("[General]\nDisplayType=2\n");
  CMainFrame& f = Start();
  EXPECT_EQ(f.m_nDisplayType, 2);
  // Type 2 selects no theme, so the night pictures loaded during start-up are still there,
  // although the default type would have brought the Day ones.
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hBackground, res::kBmpNightBackground));
  EXPECT_TRUE(test::IsResourceBitmap(f.m_hGlyphs, res::kBmpNightGlyphs));
}

TEST_F(SettingsTest, ExitSavesWhatTheCommandsChose) {
  Start();
  // The list needs a single element type, hence the conversions to unsigned. COM ids run in
  // sequence, so adding 2 to the first selects COM3, index 2.
  for (unsigned command : {res::kCmdCom1 + 2u, unsigned{res::kCmdBaud4800}, unsigned{res::kCmdCapture10Min},
                           unsigned{res::kCmdDisplayNight}}) {
    shell.SendCommand(command);
  }
  // Nothing reaches the store before Exit.
  EXPECT_FALSE(StoredSetting("ComPort").has_value());
  shell.SendCommand(res::kCmdExit);
  EXPECT_EQ(StoredSetting("ComPort"), 2);
  EXPECT_EQ(StoredSetting("BaudRate"), 4800);
  // The interval is kept in seconds: 10 minutes is stored as 600.
  EXPECT_EQ(StoredSetting("CaptureInterval"), 600);
  EXPECT_EQ(StoredSetting("DisplayType"), 1);
  EXPECT_FALSE(shell.trayIconShown);
  EXPECT_TRUE(shell.windowClosed);
  EXPECT_TRUE(shell.messages.empty());

  // The next start comes back with them.
  Close();
  // This start reads the file anew, so the values below come from the store and not from the frame
  // just closed.
  CMainFrame& again = Start();
  EXPECT_EQ(again.m_strPortName, "COM3:");
  EXPECT_EQ(shell.CheckedCommands(), (Checked{119, 148, 183, 162, 180}));
}

TEST_F(SettingsTest, ClosingWithoutExitKeepsTheStoredValues) {
  // All four values differ from those chosen below, so a save of any one of them would change the
  // text.
  const std::string stored = "[General]\nBaudRate=2400\nComPort=0\nCaptureInterval=5\nDisplayType=0\n";
  WriteSettingsFile(stored);
  Start();
  shell.SendCommand(res::kCmdCom8);
  shell.SendCommand(res::kCmdBaud19200);
  shell.SendCommand(res::kCmdCapture30Min);
  shell.SendCommand(res::kCmdDisplayNight);
  Close();
  // Comparing the whole text also catches a rewrite that keeps the values but changes their order
  // or layout.
  EXPECT_EQ(ReadFile(SettingsFilePath()), stored);
  EXPECT_TRUE(shell.trayIconShown);  // only Exit removes it
}

TEST_F(SettingsTest, ExitStillClosesWhenTheTrayIconCannotBeRemoved) {
  // The refusal must cost the user one message and nothing more: the settings are still saved and
  // the window still closes.
  shell.refuseTrayRemove = true;
  Start();
  shell.SendCommand(res::kCmdBaud2400);
  shell.SendCommand(res::kCmdExit);
  EXPECT_EQ(shell.messages,
            (std::vector<test::MessageRecord>{{"Could not unload Icon", "Status", platform::MessageButtons::Ok}}));
  EXPECT_EQ(StoredSetting("BaudRate"), 2400);
  EXPECT_TRUE(shell.windowClosed);
}

TEST_F(SettingsTest, SettingsCommandsLeaveThePortNameToTheNextConnect) {
  CMainFrame& f = Start();
  // Each command sets the index and the port name together, before any connect: index 0 gives
  // COM1: and index 7 gives COM8:.
  for (std::int32_t index = 0; index < 8; ++index) {
    shell.SendCommand(res::kCmdCom1 + index);
    EXPECT_EQ(f.m_nComPort, index);
    EXPECT_EQ(f.m_strPortName, "COM" + std::to_string(index + 1) + ":");
  }
}

// --- Bad input -------------------------------------------------------------------------

struct BadFile {
  const char* what;
  std::string text;
};

// An array rather than a pointer, because the text holds zero bytes: sizeof gives its full length,
// where a C string would end at the first zero. The case below subtracts 1 to leave out the
// terminator.
constexpr char kBinaryValues[] =
    "[General]\nBaudRate=\x01\x02\xff\xfe\nComPort=\0\0\x7f\nCaptureInterval=30\n\x80\x81[[[\n=\n"
    "DisplayType=@Variant(junk)\n";

void PrintTo(const BadFile& f, std::ostream* os) {
  *os << f.what;
}

class BadSettingsFileTest : public SettingsTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSettingsFileTest, UnreadableValuesKeepTheirDefaultsAndTheRestIsRead) {
  // Every value but CaptureInterval is bad; CaptureInterval must still be read.
  WriteSettingsFile(GetParam().text);
  // CaptureInterval is 30 in every case and not its default of 1, so it proves that reading went
  // on past the bad lines.
  CMainFrame& f = Start();
  EXPECT_EQ(f.m_nComPort, 7);
  EXPECT_EQ(f.m_strPortName, "COM8:");
  EXPECT_EQ(f.m_nBaudRate, 9600);
  EXPECT_EQ(f.m_nCaptureInterval, 30);
  EXPECT_EQ(f.m_nDisplayType, 0);
  EXPECT_EQ(shell.CheckedCommands(), (Checked{119, 153, 184, 165, 179}));
  EXPECT_TRUE(shell.messages.empty());

  // Exit replaces the bad values with good ones.
  shell.SendCommand(res::kCmdExit);
  // None of these keys held a usable number before, so the defaults now in the store were written
  // by Exit.
  EXPECT_EQ(StoredSetting("BaudRate"), 9600);
  EXPECT_EQ(StoredSetting("ComPort"), 7);
  EXPECT_EQ(StoredSetting("CaptureInterval"), 30);
  EXPECT_EQ(StoredSetting("DisplayType"), 0);
}

// "too large" goes just past the 32-bit range at both ends; 1099511627776 is 2 to the 40th, which
// would turn into 0 if its upper bits were dropped. In "not integers", 0x3 and 1e0 must not pass
// as 3 and 1, nor may a list pass as its first element.
INSTANTIATE_TEST_SUITE_P(
    Garbage, BadSettingsFileTest,
    ::testing::Values(
        BadFile{"words", "[General]\nBaudRate=fast\nComPort=COM3\nCaptureInterval=30\nDisplayType=Night\n"},
        BadFile{"too large",
                "[General]\nBaudRate=1099511627776\nComPort=2147483648\nCaptureInterval=30\n"
                "DisplayType=-2147483649\n"},
        BadFile{"empty", "[General]\nBaudRate=\nComPort=\nCaptureInterval=30\nDisplayType=\n"},
        BadFile{"not integers", "[General]\nBaudRate=9600.5\nComPort=0x3\nCaptureInterval=30\nDisplayType=1e0\n"},
        BadFile{"lists", "[General]\nBaudRate=2400,4800\nComPort=1, 2\nCaptureInterval=30\nDisplayType=\"1,0\"\n"},
        BadFile{"binary", std::string(kBinaryValues, sizeof(kBinaryValues) - 1)}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "too large"
      // becomes "too_large".
      std::string name = info.param.what;
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

TEST_F(SettingsTest, SettingsFolderThatCannotBeCreatedGivesDefaultsAndSilence) {
  // A regular file where the settings folder belongs stops every write, root's included.
  std::ofstream(configHome.path() / "Brasolt Marine") << "not a folder";
  CMainFrame& f = Start();
  ExpectDefaults(f);
  // Gives Exit a changed value to save, so that its write is attempted and fails.
  shell.SendCommand(res::kCmdBaud2400);
  shell.SendCommand(res::kCmdExit);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(shell.windowClosed);
  EXPECT_EQ(ReadFile((configHome.path() / "Brasolt Marine").string()), "not a folder");
}

// The permission tests run on a thread that heeds permissions, so that they hold for root too.
TEST_F(SettingsTest, ReadOnlySettingsFolderGivesDefaultsAndSilence) {
  // Mode 0500 lets the owner list and enter the folder but create nothing in it.
  ASSERT_EQ(chmod(configHome.path().c_str(), 0500), 0);
  // Start and Exit both belong inside, since both would write to the folder.
  ASSERT_TRUE(test::RunHeedingFilePermissions([this] {
    CMainFrame& f = Start();
    ExpectDefaults(f);
    shell.SendCommand(res::kCmdExit);
  }));
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(shell.windowClosed);
  EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));
  // Without write permission an ordinary user could not remove anything from the folder
  // afterwards.
  chmod(configHome.path().c_str(), 0700);
}

TEST_F(SettingsTest, UnreadableSettingsFileGivesDefaultsAndSilence) {
  // 2400 is not the default rate, so finding 9600 shows that the file was not read.
  WriteSettingsFile("[General]\nBaudRate=2400\n");
  ASSERT_EQ(chmod(SettingsFilePath().c_str(), 0), 0);
  ASSERT_TRUE(test::RunHeedingFilePermissions([this] {
    CMainFrame& f = Start();
    ExpectDefaults(f);
    shell.SendCommand(res::kCmdExit);
  }));
  EXPECT_TRUE(shell.messages.empty());
  chmod(SettingsFilePath().c_str(), 0600);
}

// --- Port map --------------------------------------------------------------------------

TEST_F(SettingsTest, PortNamesMapToTheirDefaultDevices) {
  // Device numbers start at 0: COM1: is ttyS0 and COM11: is ttyS10.
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(settings.PortDevicePath("COM" + std::to_string(n) + ":"), "/dev/ttyS" + std::to_string(n - 1));
  }
}

TEST_F(SettingsTest, PortsGroupMapsNamesToDevicePaths) {
  // The keys lack the colon of the port names. The path with a comma must come back whole, not
  // split as a list.
  WriteSettingsFile("[Ports]\nCOM8=/dev/ttyUSB0\nCOM11=/dev/serial/by-id/usb-FTDI_FT232R,A1-if00-port0\nCOM2=\n");
  EXPECT_EQ(settings.PortDevicePath("COM8:"), "/dev/ttyUSB0");
  EXPECT_EQ(settings.PortDevicePath("COM11:"), "/dev/serial/by-id/usb-FTDI_FT232R,A1-if00-port0");
  EXPECT_EQ(settings.PortDevicePath("COM2:"), "/dev/ttyS1");  // an empty entry maps nothing
  EXPECT_EQ(settings.PortDevicePath("COM3:"), "/dev/ttyS2");

  // Exit writes the four values and keeps the map as it was.
  Start();
  shell.SendCommand(res::kCmdExit);
  EXPECT_EQ(StoredSetting("ComPort"), 7);
  EXPECT_EQ(settings.PortDevicePath("COM8:"), "/dev/ttyUSB0");
  EXPECT_EQ(settings.PortDevicePath("COM11:"), "/dev/serial/by-id/usb-FTDI_FT232R,A1-if00-port0");
}

TEST_F(SettingsTest, OtherNamesMapToNoDevice) {
  // A name needs capital COM, a number from 1 to 11 without a leading zero, and the colon; each
  // entry breaks this form somewhere.
  for (const char* name : {"", "COM0:", "COM12:", "COM08:", "COM8", "com8:", "COM:", "COM-1:", "COM 8:", "LPT1:"}) {
    EXPECT_EQ(settings.PortDevicePath(name), "") << name;
  }
}

TEST_F(SettingsTest, PortNameTable) {
  // The argument is the index from 0, so 10 is the last with a name, and both neighbours of the
  // range give an empty string.
  EXPECT_EQ(CMainFrame::PortName(0), "COM1:");
  EXPECT_EQ(CMainFrame::PortName(9), "COM10:");
  EXPECT_EQ(CMainFrame::PortName(10), "COM11:");
  EXPECT_EQ(CMainFrame::PortName(11), "");
  EXPECT_EQ(CMainFrame::PortName(-1), "");
}

}  // namespace
