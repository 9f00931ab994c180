// How kelvane-cli's save and flash end against kelvane-boxsim: what becomes of a dump file
// already there, the exit status of a dump the chip's CRC does not confirm, and signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "cli_run.h"
#include "support/flash_box.h"
#include "support/flash_images.h"

namespace {

using namespace std::chrono_literals;
using test::CliResult;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CliFirmwareEndsTest : public ::testing::Test, protected test::CliRunner {
 protected:
  std::string dump() const { return dir.File("dump.hex"); }
  // A dump of another flash, already under the name.
  void PutOldDump() const { test::WriteTextFile(dump(), oldDump); }
  // The files whose names begin with the dump's.
  std::vector<std::string> DumpFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("dump.hex", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string ErrorText() const { return test::ReadWholeFile(dir.File("stderr.txt")); }
  // Waits, bounded, until the command's standard error holds `part`.
  bool WaitForError(const std::string& part, std::chrono::seconds bound = 30s) const {
    for (const auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;) {
      if (Contains(ErrorText(), part)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  const std::string oldDump = test::WholeDump(test::Bytes(0x10000, 0xA5));
};

TEST_F(CliFirmwareEndsTest, AnExistingDumpIsRefusedWithoutForceBeforeTheBoxIsTouched) {
  test::FlashBox box({"--unpaced"});
  ASSERT_TRUE(box.started());
  PutOldDump();
  const CliResult result = RunCli({"save", "dump.hex", "--port", box.devicePath(), "--yes"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "kelvane-cli: dump.hex exists: give --force to replace it\n");
  ASSERT_TRUE(box.process->Stop());
  EXPECT_EQ(box.Received(), "");
  EXPECT_TRUE(test::ReadWholeFile(dump()) == oldDump);
}

// With --force only a whole dump that the chip's CRC confirms replaces the file; every other
// end leaves it byte for byte, and a whole dump the CRC disagrees with is kept beside it.
TEST_F(CliFirmwareEndsTest, AnExistingDumpSurvivesEveryEndButAWholeConfirmedDump) {
  const struct {
    const char* name;
    std::vector<std::string> box;
    const char* answers;
    int status;
    std::vector<std::string> files;
    bool replaced;
  } cases[] = {
      {"No at the question", {}, "no", 0, {"dump.hex"}, false},
      {"a silent cable", {"--ocd-silent"}, "yes", 4, {"dump.hex"}, false},
      {"a read the CRC does not confirm",
       {"--ocd-corrupt-read", "1230", "--unpaced"},
       "yes",
       4,
       {"dump.hex", "dump.hex.bad"},
       false},
      {"a whole dump the CRC confirms", {"--unpaced"}, "yes", 0, {"dump.hex"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dump() + ".bad");
    PutOldDump();
    test::FlashBox box(c.box);
    ASSERT_TRUE(box.started());
    const CliResult result =
        RunCli({"save", "dump.hex", "--port", box.devicePath(), "--force", "--answers", c.answers});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(DumpFiles(), c.files);
    EXPECT_TRUE(test::ReadWholeFile(dump()) == (c.replaced ? test::WholeDump(box.memory) : oldDump));
    if (c.files.size() == 2) {
      EXPECT_EQ(result.out.end()[-2], "The dump does not match the FLASH CRC: this file must not be trusted");
      EXPECT_EQ(result.out.back(), "The dump is kept as dump.hex.bad, not as dump.hex");
      EXPECT_EQ(test::ReadWholeFile(dump() + ".bad").size(), oldDump.size()) << "the whole dump, aside";
    }
  }
}

// Each of the three signals stops a paced SAVE at its next exchange: debug mode left, the line
// back at its own rate, the file as it was, and the signal's status.
TEST_F(CliFirmwareEndsTest, ASignalStopsASaveAtItsNextExchange) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    PutOldDump();
    test::FlashBox box;  // answers at the line's pace: a dump takes some 30 s
    ASSERT_TRUE(box.started());
    auto cli = StartCli({"save", "dump.hex", "--port", box.devicePath(), "--baud", "4800", "--yes", "--force"});
    cli->CloseInput();
    ASSERT_TRUE(WaitForError("FLASH 1000\n")) << ErrorText();
    ASSERT_TRUE(cli->Signal(signal));
    const auto signalled = std::chrono::steady_clock::now();
    // A block's exchange and the leave each end within 100 ms + 1 ms a byte; the rest is
    // margin for a loaded machine.
    const std::optional<int> status = cli->Wait(1s);
    ASSERT_TRUE(status.has_value()) << "still running a second after the signal";
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
    EXPECT_EQ(test::ExitStatus(status), 128 + signal);
    const std::vector<std::string> out = cli->ReadLines(1s);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "Stopped");
    EXPECT_EQ(DumpFiles(), std::vector<std::string>{"dump.hex"});
    EXPECT_TRUE(test::ReadWholeFile(dump()) == oldDump);

    // The line's own rate again, as the program left it.
    const int line = open(box.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(line, &settings), 0);
    close(line);
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B4800));
    // CONNECT's G, debug entry, whole block reads, then debug mode left.
    ASSERT_TRUE(box.process->Stop());
    const std::string received = box.Received();
    const std::string leave("\x04\x00", 2);
    ASSERT_GE(received.size(), 8 + leave.size());
    const std::size_t blocks = (received.size() - 8 - 10 - leave.size()) / 5;
    EXPECT_GT(blocks, 0x100u);
    EXPECT_TRUE(received == "$PQRVC,G" + test::SaveRequests(static_cast<int>(blocks), false) + leave)
        << received.size() << " bytes received";
  }
}

// Once records are sent a load goes on through a signal, since stopping would leave the
// flash half programmed; a second signal stops it before the next record, with the
// debugger's closing and the G sentence.
TEST_F(CliFirmwareEndsTest, AFlashGoesOnThroughOneSignalAndStopsAtASecond) {
  // 16 KB, so that the box at the line's pace takes some seconds over it.
  test::Bytes records = test::SampleProgramMemory();
  records.resize(0x4000);
  for (std::uint8_t& byte : records) byte = static_cast<std::uint8_t>(byte ^ 0x5A);
  test::WriteTextFile(dir.File("image.hex"), test::WholeDump(records));
  test::Bytes image(0x10000, 0xFF);  // what the erased and programmed flash holds
  std::copy(records.begin(), records.end(), image.begin());
  const std::string goesOn = "the load goes on to its end. Press Ctrl+C again to stop it.\n";
  const struct {
    const char* name;
    std::vector<int> signals;
    int status;
    bool programmed;
  } cases[] = {
      {"a hang-up", {SIGHUP}, 0, true},
      {"Ctrl+C", {SIGINT}, 0, true},
      {"SIGTERM, then Ctrl+C", {SIGTERM, SIGINT}, 128 + SIGINT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::FlashBox box({"--erase-ms", "0"});
    ASSERT_TRUE(box.started());
    auto cli = StartCli({"flash", "image.hex", "--port", box.devicePath(), "--yes"});
    cli->CloseInput();
    ASSERT_TRUE(WaitForError("FLASH 1000\n")) << ErrorText();
    for (std::size_t k = 0; k < c.signals.size(); ++k) {
      ASSERT_TRUE(cli->Signal(c.signals[k]));
      if (k + 1 < c.signals.size()) {
        ASSERT_TRUE(WaitForError(goesOn)) << ErrorText();
      }
    }
    const CliResult result = FinishCli(*cli);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.err, goesOn)) << result.err;
    ASSERT_FALSE(result.out.empty());
    if (c.programmed) {
      EXPECT_TRUE(Contains(result.out.end()[-2], "The load is verified")) << result.out.end()[-2];
      EXPECT_EQ(result.out.back(), "Loaded Flash: bytes =16384");
    } else {
      EXPECT_EQ(result.out.back(), "Stopped");
      EXPECT_TRUE(Contains(result.err, "Error: The load is not verified")) << result.err;
    }
    ASSERT_TRUE(box.process->Stop());
    EXPECT_EQ(test::MemoryOf(box) == image, c.programmed);
    const std::string received = box.Received();
    // The closing (lock, CRC, leave), then at the line's rate the G sentence.
    EXPECT_EQ(received.substr(received.size() - 16), std::string("\x08\x0F\xF8\x01\x00\x0E\x04\x00", 8) + "$PQRVC,G");
  }
}

}  // namespace
