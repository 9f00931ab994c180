// The settings table on its own: the names, defaults and order that the window and the
// console read and the window writes.
#include "settings/stored_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

#include "platform/posix/settings_file.h"
#include "support/temp_dir.h"

namespace {

using settings::StoredSettings;

// Compares field by field, as the struct has no == of its own; a field added to it must be added
// here, or these tests miss differences in it.
bool operator==(const StoredSettings& a, const StoredSettings& b) {
  return a.baudRate == b.baudRate && a.comPort == b.comPort && a.captureInterval == b.captureInterval &&
         a.displayType == b.displayType;
}

TEST(StoredSettingsTest, DefaultsAreCom8At9600OneSecondAndDay) {
  // EXPECT_EQ would not find the operator above, which is in the unnamed namespace and not in that
  // of StoredSettings. The inner parentheses keep the commas in the braces from splitting the
  // macro's argument.
  EXPECT_TRUE((settings::kDefaults == StoredSettings{9600, 7, 1, 0}));
}

// Read from a real settings file as kelvane-cli reads it.
TEST(StoredSettingsTest, EachValueIsReadByItsNameOrKeepsItsDefault) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    StoredSettings expected;
  };
  // An unreadable ComPort does not stop CaptureInterval after it from being read. In the last row
  // only DisplayType is spelt exactly, so it alone departs from its default.
  const std::vector<Case> cases = {
      {"no file", nullptr, {9600, 7, 1, 0}},
      {"every value", "BaudRate=4800\nComPort=2\nCaptureInterval=30\nDisplayType=1\n", {4800, 2, 30, 1}},
      {"some missing or unreadable", "[General]\nComPort=x\nCaptureInterval=600\n", {9600, 7, 600, 0}},
      {"names are exact", "baudrate=4800\nComport=2\nCapture Interval=5\nDisplayType=2\n", {9600, 7, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File("Kelvane.conf");
    // The temporary stream closes at the end of this statement, so the text is on file before
    // SettingsFile is given the path.
    if (c.text != nullptr) std::ofstream(path) << c.text;
    platform::SettingsFile file(path);
    EXPECT_TRUE(settings::ReadStoredSettings(file) == c.expected);
  }
}

// Keeps what is written, in order.
class WrittenValues final : public platform::SettingsStore {
 public:
  bool opens = true;
  std::vector<std::pair<std::string, std::int32_t>> written;
  bool OpenKey() override { return opens; }
  // WriteStoredSettings never calls this or the two device path methods; they only complete the
  // interface.
  std::optional<std::int32_t> ReadInt32(const std::string&) override { return std::nullopt; }
  void CloseKey() override {}
  std::string PortDevicePath(const std::string&) override { return {}; }
  void WriteInt32(const std::string& name, std::int32_t value) override { written.emplace_back(name, value); }
  bool WritePortDevicePath(const std::string&, const std::string&) override { return false; }
};

TEST(StoredSettingsTest, EveryValueIsWrittenByItsNameInOrder) {
  WrittenValues store;
  // The four values differ from each other and from their defaults, so a swapped member or a
  // written default would show.
  settings::WriteStoredSettings(store, {19200, 10, 1800, 1});
  EXPECT_EQ(store.written, (std::vector<std::pair<std::string, std::int32_t>>{
                               {"BaudRate", 19200}, {"ComPort", 10}, {"CaptureInterval", 1800}, {"DisplayType", 1}}));

  WrittenValues closed;
  closed.opens = false;
  // WriteInt32 records even while `opens` is false, so an empty list proves that the early return
  // was taken.
  settings::WriteStoredSettings(closed, settings::kDefaults);
  EXPECT_TRUE(closed.written.empty());
}

}  // namespace
