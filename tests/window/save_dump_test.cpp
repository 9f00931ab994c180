// SAVE's flash dump through the program's own SAVE command against kelvane-boxsim: what
// the file holds after each way the dump can end, and what the box received.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flash/hex_record.h"
#include "platform/posix/posix_serial.h"
#include "serial/reader_thread.h"
#include "support/flash_box.h"
#include "support/flash_images.h"
#include "support/frame_fixture.h"

namespace {

using namespace std::chrono_literals;
using platform::MessageResult;

class SaveDumpTest : public test::FrameTest {
 protected:
  // CONNECT at 9600 baud to `box` as COM8:.
  CMainFrame& ConnectTo(test::FlashBox& box) {
    EXPECT_TRUE(box.started());
    WriteSettingsFile("[Ports]\nCOM8=" + box.devicePath() + "\n");
    CMainFrame& f = Start();
    f.m_strPortName = "COM8:";
    f.m_nBaudRate = 9600;
    shell.onRepaint = [this] {
      // The scripted UI thread runs no block while SAVE runs: its paints are the progress row's.
      if (frame && !frame->m_bRedrawBackground && !saving) ++blocksPainted;
    };
    shell.SendCommand(res::kCmdConnect);
    EXPECT_TRUE(f.m_bConnected);
    // Just after a block the reader is waiting, far from its next one. It reads whenever a
    // block is queued, also while SAVE runs, until it is paused around the dump.
    EXPECT_TRUE(shell.RunUntil([&] { return blocksPainted > 0; }, 5s));
    shell.RunPosted();
    return f;
  }
  void Save(MessageResult answer) {
    shell.messages.clear();
    shell.AnswerFileDialog({true, dump()});
    shell.AnswerQuestions({answer});
    saving = true;
    shell.SendCommand(res::kCmdSave);
    saving = false;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : shell.messages) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }
  std::string dump() const { return dir.File("dump.hex"); }
  // A dump already under the name chosen, which a dump that does not end whole leaves as
  // it was.
  static constexpr char kOldDump[] = "[QRVFLASH]\r\n:00000000FF\r\n:00000001FF\r\n";
  void PutOldDump() const { test::WriteTextFile(dump(), kOldDump); }
  // The files beside the dump that its name begins (a temporary one, a kept bad one).
  std::vector<std::string> FilesBesideTheDump() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("dump.hex", 0) == 0 && name != "dump.hex") names.push_back(name);
    }
    return names;
  }
  // The tag line and the records of the first `blocks` blocks of `memory`.
  static std::string DumpHead(const std::vector<std::uint8_t>& memory, int blocks) {
    std::string text = "[QRVFLASH]\r\n";
    for (int block = 0; block < blocks; ++block) {
      DumpBlock data;
      std::copy_n(memory.begin() + block * 16, 16, data.begin());
      text += FormatDumpRecord(static_cast<std::uint16_t>(block * 16), data) + "\r\n";
    }
    return text;
  }

  int blocksPainted = 0;
  bool saving = false;
};

TEST_F(SaveDumpTest, NoLeavesTheFileAndTheLineAsTheyWere) {
  test::FlashBox box;
  ConnectTo(box);
  Save(MessageResult::No);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Status: File type: .hex", "Status: Save Flash Data?"}));
  EXPECT_FALSE(std::filesystem::exists(dump())) << "no file is made";
  EXPECT_EQ(FilesBesideTheDump(), std::vector<std::string>{});
  PutOldDump();
  Save(MessageResult::No);
  EXPECT_EQ(test::ReadWholeFile(dump()), kOldDump);
  EXPECT_EQ(FilesBesideTheDump(), std::vector<std::string>{});
  // Back at 9600 baud the box's sentences reach the screen again.
  const int before = blocksPainted;
  EXPECT_TRUE(shell.RunUntil([&] { return blocksPainted > before + 1; }, 5s));
  frame.reset();
  box.process.reset();
  EXPECT_EQ(box.Received(), "$PQRVC,G") << "nothing reached the debugger";
}

// The dump paints the whole window again after its file is made and before its question.
TEST_F(SaveDumpTest, TheWindowIsRepaintedWholeBeforeTheQuestion) {
  test::FlashBox box;
  ConnectTo(box);
  int wholeRepaints = 0;
  std::optional<int> atQuestion;
  shell.onRepaint = [&] {
    if (frame->m_bRedrawBackground) ++wholeRepaints;
  };
  shell.onMessageBox = [&](const test::MessageRecord& m) {
    if (m.text == "File type: .hex") wholeRepaints = 0;
    if (m.text == "Save Flash Data?") atQuestion = wholeRepaints;
  };
  Save(MessageResult::No);
  EXPECT_EQ(atQuestion, 1);
  EXPECT_EQ(wholeRepaints, 2) << "and once more as SAVE ends";
}

TEST_F(SaveDumpTest, AFailedBlockReadLeavesTheFileAsItWas) {
  // Eight exchanges enter debug mode; the read at 0x1230 is the 292nd read.
  test::FlashBox box({"--ocd-short-at", std::to_string(8 + 0x123 + 1), "--unpaced"});
  ConnectTo(box);
  PutOldDump();
  Save(MessageResult::Yes);
  ASSERT_FALSE(shell.messages.empty());
  EXPECT_EQ(Texts().back(), "Error: Error Reading FLASH data - check FLASH cable");
  EXPECT_EQ(test::ReadWholeFile(dump()), kOldDump);
  EXPECT_EQ(FilesBesideTheDump(), std::vector<std::string>{});
  const std::int32_t lastRead[] = {40, 60, 60, 20};  // 1220, the last block read
  EXPECT_TRUE(std::equal(std::begin(lastRead), std::end(lastRead), frame->m_nGrid[0] + 6));
  frame.reset();
  box.process.reset();
  EXPECT_EQ(box.Received(), "$PQRVC,G" + test::SaveRequests(0x124, false));
}

// A full disk stops the dump at the line that did not fit, and nothing more is sent.
TEST_F(SaveDumpTest, AFailedFileWriteStopsTheDumpAndLeavesNoFile) {
  test::FlashBox box;
  ConnectTo(box);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 12 + 21 * 45 + 20;  // the tag line, 21 records and part of the 22nd
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Save(MessageResult::Yes);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(Texts().back(), "Error: Error Writing to file");
  EXPECT_FALSE(std::filesystem::exists(dump()));
  EXPECT_EQ(FilesBesideTheDump(), std::vector<std::string>{});
  frame.reset();
  box.process.reset();
  EXPECT_EQ(box.Received(), "$PQRVC,G" + test::SaveRequests(22, false)) << "no closing after it";
}

// The port stays the program's alone during the dump, and the reader, still running,
// takes none of the debugger's answers.
TEST_F(SaveDumpTest, TheReaderKeepsRunningAndThePortStaysExclusive) {
  test::FlashBox box({"--unpaced"});
  CMainFrame& f = ConnectTo(box);
  bool secondOpenRefused = false;
  shell.onMessageBox = [&](const test::MessageRecord& m) {
    if (m.text.rfind("OCD VERSION", 0) == 0)
      secondOpenRefused = platform::PosixSerialPorts().Open(box.devicePath()) == nullptr;
  };
  Save(MessageResult::Yes);
  EXPECT_TRUE(secondOpenRefused);
  EXPECT_EQ(Texts().back(), "Status: The dump matches the FLASH CRC (program memory of 64 KB)");
  EXPECT_EQ(test::ReadWholeFile(dump()), DumpHead(box.memory, 4096) + ":00000001FF\r\n");
  ASSERT_TRUE(f.m_hReadThread);
  EXPECT_TRUE(f.m_hReadThread->Running());
  const int before = blocksPainted;
  EXPECT_TRUE(shell.RunUntil([&] { return blocksPainted > before; }, 5s)) << "back at 9600 baud it reads on";
}

}  // namespace
