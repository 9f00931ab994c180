// SAVE with a ".hex" name through the real window, offscreen, against kelvane-boxsim: the
// file dialog and every message box answered as a user would.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qt/qt_frame.h"
#include "qt/user_at_the_window.h"
#include "support/flash_box.h"
#include "support/flash_images.h"

namespace {

class SaveDumpWindowTest : public test::QtFrameTest {
 protected:
  // CONNECT to `box` as COM8:, then SAVE into dump.hex, answering No to the questions in `no`.
  std::vector<std::string> SaveFrom(test::FlashBox& box, std::set<std::string> no = {}) {
    EXPECT_TRUE(box.started());
    WriteSettingsFile("[Ports]\nCOM8=" + box.devicePath() + "\n");
    CMainFrame& f = Start();
    f.m_strPortName = "COM8:";
    f.OnCommand(res::kCmdConnect);
    EXPECT_TRUE(f.m_bConnected);
    return Save(std::move(no));
  }
  std::vector<std::string> Save(std::set<std::string> no = {}) {
    test::UserAtTheWindow user(QString::fromStdString(dump()), std::move(no));
    frame->OnCommand(res::kCmdSave);
    return user.shown;
  }
  // The files in the folder, by name.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::string dump() const { return dir.File("dump.hex"); }
};

TEST_F(SaveDumpWindowTest, AFullDumpReadsBackAsTheBoxsFlashAndMatchesItsCrc) {
  test::FlashBox box;
  const std::vector<std::string> shown = SaveFrom(box);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], "Status: File type: .hex");
  EXPECT_EQ(shown[1], "Status: Save Flash Data?");
  EXPECT_EQ(shown[2].rfind("Status: OCD VERSION: ", 0), 0u);
  EXPECT_EQ(shown[3].rfind("Status: FLASH CRC: ", 0), 0u);
  EXPECT_EQ(shown[4], "Status: The dump matches the FLASH CRC (program memory of 64 KB)");

  const std::string text = test::ReadWholeFile(dump());
  std::size_t lines = 0, bareLineFeeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++(i > 0 && text[i - 1] == '\r' ? lines : bareLineFeeds);
  }
  EXPECT_EQ(lines, 4098u);
  EXPECT_EQ(bareLineFeeds, 0u);
  EXPECT_EQ(text.substr(0, 12), "[QRVFLASH]\r\n");
  EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");

  // An independent reader checks every record's checksum and gives back the 64 KB.
  int status = 0;
  const std::string bin = dir.File("dump.bin");
  const std::string output = test::RunShellCommand("srec_cat '" + dump() + "' -Intel -o '" + bin + "' -Binary", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_TRUE(test::ReadWholeFile(bin) == std::string(box.memory.begin(), box.memory.end()));

  // The progress row shows the last block's address; the grid row keeps it.
  const std::int32_t lastRow[] = {380, 500, 280, 640, 420, 0, 380, 380, 380, 20};
  EXPECT_TRUE(std::equal(std::begin(lastRow), std::end(lastRow), frame->m_nGrid[0]));
}

TEST_F(SaveDumpWindowTest, ABlockReadWrongMakesTheCrcVerdictSaySo) {
  test::FlashBox box({"--ocd-corrupt-read", "1230", "--unpaced"});
  const std::vector<std::string> shown = SaveFrom(box);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], "Status: The dump does not match the FLASH CRC: this file must not be trusted");
  // Kept aside, never under the name chosen.
  EXPECT_EQ(shown.back(), "Status: The dump is kept as " + dump() + ".bad, not as " + dump());
  EXPECT_FALSE(std::filesystem::exists(dump()));
  EXPECT_EQ(test::ReadWholeFile(dump() + ".bad").size(), test::WholeDump(box.memory).size());
}

// Without an open port the link cannot even be set up: the box says why, and no file is made.
TEST_F(SaveDumpWindowTest, WithoutAnOpenPortItSaysSoAndMakesNoFile) {
  Start();
  EXPECT_EQ(Save(),
            (std::vector<std::string>{
                "Status: File type: .hex",
                "Error: Unable to set the time-out parameters\nNot connected: CONNECT to the box before SAVE"}));
  EXPECT_TRUE(Files().empty()) << testing::PrintToString(Files());
}

// A dump that is declined, fails or is cut short leaves the file already under its name as
// it was, and nothing beside it.
TEST_F(SaveDumpWindowTest, ADumpNotWholeLeavesAnExistingFileAsItWas) {
  const struct {
    const char* what;
    std::vector<std::string> boxOptions;
    std::set<std::string> no;
    std::string last;  // the last box shown
  } cases[] = {
      {"No at the question", {}, {"Save Flash Data?"}, "Status: Save Flash Data?"},
      {"a debugger that does not answer", {"--ocd-silent"}, {}, "Error: Error Reading data - check FLASH cable"},
      // Debug entry takes 8 exchanges: the 108th is the 100th block read.
      {"a block read cut short",
       {"--unpaced", "--ocd-short-at", "108"},
       {},
       "Error: Error Reading FLASH data - check FLASH cable"},
  };
  const std::string before = "[QRVFLASH]\r\n:00000001FF\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteTextFile(dump(), before);
    test::FlashBox box(c.boxOptions);
    const std::vector<std::string> shown = SaveFrom(box, c.no);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.last);
    EXPECT_EQ(test::ReadWholeFile(dump()), before);
    EXPECT_EQ(Files(), std::set<std::string>{"dump.hex"});
    frame.reset();
  }
}

}  // namespace
