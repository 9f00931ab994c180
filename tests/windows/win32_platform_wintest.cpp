// The Windows platform under Wine: the registry settings, the whole-file check, files
// replaced in one step and the names of serial ports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/durable_file.h"
#include "platform/port_names.h"
#include "platform/whole_file.h"
#include "platform/win32/registry_settings.h"
#include "platform/win32/win32_serial.h"
#include "registry_test_key.h"
#include "support/temp_dir.h"

namespace {

TEST(RegistrySettings, ReadsDwordsAndNumberTextsAndNothingElse) {
  const test::TestKey key;
  key.SetDword(L"", L"BaudRate", 4800);
  // All 32 bits set, read back as a signed number: -1.
  key.SetDword(L"", L"Negative", 0xFFFFFFFF);
  key.SetText(L"", L"ComPort", L"4");
  key.SetText(L"", L"Signed", L"+12");
  key.SetText(L"", L"Words", L"fast");
  // This is 2 to the power 32, one more than 32 bits hold; it must be refused, not wrapped to 0.
  key.SetText(L"", L"TooLarge", L"4294967296");
  key.SetText(L"", L"Empty", L"");
  platform::RegistrySettings settings(key.path());
  ASSERT_TRUE(settings.OpenKey());
  EXPECT_EQ(settings.ReadInt32("BaudRate"), 4800);
  EXPECT_EQ(settings.ReadInt32("Negative"), -1);
  EXPECT_EQ(settings.ReadInt32("ComPort"), 4);
  EXPECT_EQ(settings.ReadInt32("Signed"), 12);
  EXPECT_EQ(settings.ReadInt32("Words"), std::nullopt);
  EXPECT_EQ(settings.ReadInt32("TooLarge"), std::nullopt);
  EXPECT_EQ(settings.ReadInt32("Empty"), std::nullopt);
  EXPECT_EQ(settings.ReadInt32("Missing"), std::nullopt);
  settings.CloseKey();
  // The value is still in the registry, but reads need the key open.
  EXPECT_EQ(settings.ReadInt32("BaudRate"), std::nullopt);
}

TEST(RegistrySettings, AMissingKeyDoesNotOpen) {
  // No value is set, so the key does not exist yet.
  const test::TestKey key;
  platform::RegistrySettings settings(key.path());
  EXPECT_FALSE(settings.OpenKey());
  EXPECT_EQ(settings.ReadInt32("BaudRate"), std::nullopt);
  // Without a key every port is the system's own COMn.
  EXPECT_EQ(settings.PortDevicePath("COM8:"), "\\\\.\\COM8");
}

TEST(RegistrySettings, PortsMapThroughTheirSubkey) {
  const test::TestKey key;
  key.SetText(L"Ports", L"COM8", L"\\\\.\\COM12");
  // An empty entry counts as no entry: COM2: falls back to its own device below.
  key.SetText(L"Ports", L"COM2", L"");
  platform::RegistrySettings settings(key.path());
  // The mapping is found without a call to OpenKey.
  EXPECT_EQ(settings.PortDevicePath("COM8:"), "\\\\.\\COM12");
  EXPECT_EQ(settings.PortDevicePath("COM2:"), "\\\\.\\COM2");
  EXPECT_EQ(settings.PortDevicePath("COM11:"), "\\\\.\\COM11");
  // An empty path means the name is not accepted. COM11: is taken without an entry, but COM12: is
  // not, although it is the device COM8: leads to, and COM8 without its colon is refused despite
  // its entry.
  EXPECT_EQ(settings.PortDevicePath("COM12:"), "");
  EXPECT_EQ(settings.PortDevicePath("COM8"), "");
}

TEST(WholeFileOnWindows, RefusesFoldersAndDevicesWithoutOpeningThem) {
  const test::TempDir dir;
  struct Case {
    std::string path;
    platform::WholeFileStatus status;
  };
  // A device name counts in either case, in any folder and with an extension. The look-alikes at
  // the end are not created, so CannotOpen shows that they got past the name check and failed only
  // for want of a file.
  const Case cases[] = {
      {dir.path().string(), platform::WholeFileStatus::NotRegular},
      {"NUL", platform::WholeFileStatus::NotRegular},
      {"con", platform::WholeFileStatus::NotRegular},
      {dir.File("NUL.txt"), platform::WholeFileStatus::NotRegular},
      // Opening a port would move its modem lines.
      {dir.File("COM1.hex"), platform::WholeFileStatus::NotRegular},
      {"\\\\.\\COM5", platform::WholeFileStatus::NotRegular},
      {dir.File("missing.hex"), platform::WholeFileStatus::CannotOpen},
      // Names that only look like devices are files.
      {dir.File("COM10.hex"), platform::WholeFileStatus::CannotOpen},
      {dir.File("console.txt"), platform::WholeFileStatus::CannotOpen},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ReadWholeRegularFile(c.path).status, c.status) << c.path;
  }
  // The error is an errno value, not a Windows error code.
  EXPECT_EQ(platform::ReadWholeRegularFile(dir.File("missing.hex")).error, ENOENT);
}

TEST(WholeFileOnWindows, ReadsEveryByteOfAFileWithinItsBound) {
  const test::TempDir dir;
  // Holds what a text-mode read would alter or stop at: CR LF pairs and the 0x1A byte. The null is
  // added on its own because a string built from a literal ends at the first one.
  const std::string text = std::string("[QRVFLASH]\r\n:00000001FF\r\n") + '\0' + "\x1a tail";
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // read.
  std::ofstream(dir.File("image.hex"), std::ios::binary) << text;
  const platform::WholeFile file = platform::ReadWholeRegularFile(dir.File("image.hex"));
  EXPECT_EQ(file.status, platform::WholeFileStatus::Read);
  EXPECT_EQ(file.text, text);
  // The bound is inclusive. The text has 12 + 13 + 1 + 6 = 32 bytes: a bound of 32 reads it, and
  // 31 gives TooLarge.
  EXPECT_EQ(platform::ReadWholeRegularFile(dir.File("image.hex"), text.size()).status, platform::WholeFileStatus::Read);
  EXPECT_EQ(platform::ReadWholeRegularFile(dir.File("image.hex"), text.size() - 1).status,
            platform::WholeFileStatus::TooLarge);
}

TEST(DurableFileOnWindows, ANewFileReplacesAnOldOneInOneStep) {
  const test::TempDir dir;
  const std::string old = dir.File("flash.hex");
  std::ofstream(old, std::ios::binary) << "old dump";
  // Creation refuses an existing name and leaves the reason in errno, which is read before another
  // call can change it.
  EXPECT_EQ(platform::CreateNewFile(old), nullptr);
  EXPECT_EQ(errno, EEXIST);

  const std::string part = dir.File("flash.hex.part");
  std::FILE* file = platform::CreateNewFile(part);
  ASSERT_NE(file, nullptr);
  std::fputs("new\r\n", file);
  // The order matters: flush, close, then rename, so that the final name never leads to data still
  // unwritten, and no open handle stands in the way of the rename.
  EXPECT_TRUE(platform::FlushToDisk(file));
  EXPECT_EQ(std::fclose(file), 0);
  // rename() refuses an existing name on Windows.
  ASSERT_TRUE(platform::RenameReplacing(part, old));
  // The bytes come back as written, so the file was opened in binary mode; text mode would have
  // made the ending CR CR LF.
  EXPECT_EQ(platform::ReadWholeRegularFile(old).text, "new\r\n");
  EXPECT_EQ(platform::ReadWholeRegularFile(part).status, platform::WholeFileStatus::CannotOpen);
  EXPECT_TRUE(platform::RemoveFile(old));
  // A second removal finds nothing and must say so.
  EXPECT_FALSE(platform::RemoveFile(old));
}

TEST(Win32SerialPorts, NamesAndRefusals) {
  // Lower case is raised and a final colon dropped, while a full device path is kept as it is.
  // COM0 and COMX are not port names, so they come back unchanged.
  const std::pair<std::string, std::string> names[] = {
      {"COM5", "\\\\.\\COM5"},        {"com12:", "\\\\.\\COM12"}, {"COM5:", "\\\\.\\COM5"},
      {"\\\\.\\COM3", "\\\\.\\COM3"}, {"COM0", "COM0"},           {"COMX", "COMX"},
  };
  for (const auto& [name, path] : names) EXPECT_EQ(platform::Win32DevicePath(name), path) << name;
  // --port takes a device's path with either separator.
  EXPECT_TRUE(platform::IsDevicePath("\\\\.\\COM12"));
  EXPECT_TRUE(platform::IsDevicePath("C:/ports/box"));
  EXPECT_FALSE(platform::IsDevicePath("COM12"));

  platform::Win32SerialPorts ports;
  // Relies on the machine having no port numbered 250.
  EXPECT_EQ(ports.Open("\\\\.\\COM250"), nullptr);
  EXPECT_EQ(ports.RefusalReason("\\\\.\\COM250"), "no such device");
  // An empty path, which PortDevicePath gives for a name it does not accept, has a reason of its
  // own.
  EXPECT_EQ(ports.RefusalReason(""), "no device is set for the port");
  // A file is no serial port.
  const test::TempDir dir;
  std::ofstream(dir.File("plain.txt")) << "x";
  // The file exists, so the refusal rests on its kind, not on a missing name.
  EXPECT_EQ(ports.Open(dir.File("plain.txt")), nullptr);
  EXPECT_EQ(ports.RefusalReason(dir.File("plain.txt")), "not a serial port");
}

}  // namespace
