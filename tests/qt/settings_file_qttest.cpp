// kelvane-cli reads the settings file without Qt: for every file here it must find what
// the window's QSettings store finds.
#include <gtest/gtest.h>

#include "platform/port_names.h"
#include "platform/posix/settings_file.h"
#include "platform/qt/settings/qt_settings_store.h"
#include "support/frame_fixture.h"

namespace {

// "Missing" stands in none of the texts, and several texts lack some of the other names, so the
// two readers must also agree on what an absent value gives.
constexpr const char* kValueNames[] = {"BaudRate", "ComPort", "CaptureInterval", "DisplayType", "Missing"};

// No expected values are written down: both stores read the same file and the answer of QSettings
// is the reference, so a new syntax case needs only another text in the list.
TEST(SettingsFileTest, ReadsEveryValueAndPortAsQSettingsDoes) {
  // Among the edge cases, 4294967296 is 2^32, one more than 32 bits can hold, and COM8 is given as
  // a, then as b in a reopened [Ports] group.
  const char* files[] = {
      "[General]\nBaudRate=4800\nComPort=2\nCaptureInterval=30\nDisplayType=1\n",
      "BaudRate=19200\n[Ports]\nCOM3=/dev/ttyUSB0\n",
      "[General]\nBaudRate=9600        ; bit/s\nComPort = 7 \n; a comment\n# another\nDisplayType=\"1\"\n",
      "[General]\nBaudRate=+57600\nComPort=-1\nCaptureInterval=4294967296\nDisplayType=1,2\n",
      "[General]\nBaudRate=12x\nComPort=\nCaptureInterval=0x10\nDisplayType=007\n",
      "[General]\nComPort=3\nComPort=5\n[Ports]\nCOM8=a\n[General]\nBaudRate=2400\n[Ports]\nCOM8=b\n",
      "[Ports]\nCOM8=/dev/serial/by-id/usb-FTDI_A,B-if00\nCOM9=\"/dev/x,y\"\nCOM10= a , b \nCOM1=/dev/q\\\\r\n",
      "[Ports]\nCOM2=\"q\" x\nCOM4=@ByteArray(zz)\nCOM5=%41\nCOM6=x\\ty\nCOM7=a\\,b\nCOM11=\n",
      "[ports]\nCOM8=lower-case group\n[General]\r\nBaudRate=4800\r\n",
      "",
  };
  for (const char* text : files) {
    test::TestFolders folders;
    folders.WriteSettingsFile(text);
    platform::QtSettingsStore window;
    platform::SettingsFile console(folders.SettingsFilePath());
    ASSERT_TRUE(window.OpenKey());
    // The empty text must open too, unlike the absent file in the next test.
    ASSERT_TRUE(console.OpenKey()) << text;
    for (const char* name : kValueNames) {
      EXPECT_EQ(console.ReadInt32(name), window.ReadInt32(name)) << name << " in\n" << text;
    }
    window.CloseKey();
    console.CloseKey();
    // Both keys are closed by now, so the device paths are compared without an open key.
    for (int comPort = 0; comPort < 11; ++comPort) {
      const std::string port = platform::PortName(comPort);
      EXPECT_EQ(console.PortDevicePath(port), window.PortDevicePath(port)) << port << " in\n" << text;
    }
  }
}

TEST(SettingsFileTest, FindsTheFileWhereTheWindowKeepsIt) {
  test::TestFolders folders;
  EXPECT_EQ(platform::DefaultSettingsPath(), folders.SettingsFilePath());
  platform::SettingsFile missing;
  EXPECT_FALSE(missing.OpenKey());
  EXPECT_FALSE(std::filesystem::exists(folders.SettingsFilePath())) << "reading makes no file";
}

}  // namespace
