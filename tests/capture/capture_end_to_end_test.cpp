// Recording through a pseudo-terminal: the test plays the box and sends blocks whose
// sentences it knows, so it knows every line the log must hold.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "capture_log.h"
#include "serial/serial_frame_fixture.h"
#include "support/child_process.h"

namespace {

using test::Block;
using test::LogLines;
using test::Sentence;
using namespace std::chrono_literals;

const std::string kDriver = std::string(KELVANE_BIN_DIR) + "/kelvane-capture-driver";

// Block `k`: transducers 0 and 1 of page IIXDR0_8, with values that tell the blocks apart.
std::string NumberedBlock(int k) {
  return Block(Sentence("IIXDR,C," + std::to_string(k) + ".5,C,TEMP0") +
               Sentence("IIXDR,P," + std::to_string(1000 + k) + ",B,PRESS1"));
}

// What a record written after block `k` carries after its time stamp: the record number
// and the two sentences without their line ends.
std::string RecordAfterStamp(int number, int k) {
  const auto bare = [](std::string sentence) { return sentence.substr(0, sentence.size() - 2); };
  char numberText[16];
  std::snprintf(numberText, sizeof numberText, ",%08d,", number);
  return numberText + bare(Sentence("IIXDR,C," + std::to_string(k) + ".5,C,TEMP0")) + "," +
         bare(Sentence("IIXDR,P," + std::to_string(1000 + k) + ",B,PRESS1"));
}

class CaptureEndToEndTest : public test::SerialFrameTest {
 protected:
  std::string logPath = dir.File("capture.txt");
};

TEST_F(CaptureEndToEndTest, SixtyBlocksAtIntervalZeroGiveSixtyRecordsInOrder) {
  CMainFrame& f = StartOn();
  f.m_nCaptureInterval = 0;
  f.m_strCapturePath = logPath;
  ConnectAndTakeG();
  shell.SendCommand(res::kCmdRecord);
  ASSERT_EQ(shell.title, "RECORDING...");
  for (int k = 0; k < 60; ++k) {
    ASSERT_TRUE(box->Send(NumberedBlock(k)));
    ASSERT_TRUE(RunUntilBlocks(static_cast<std::size_t>(k) + 1)) << "block " << k;
  }
  EXPECT_EQ(shell.title, "RECORDING:60");
  shell.SendCommand(res::kCmdRecord);
  EXPECT_TRUE(shell.messages.empty());

  std::vector<std::string> expected;
  for (int k = 0; k < 60; ++k) expected.push_back("20070315083005" + RecordAfterStamp(k, k));
  EXPECT_EQ(LogLines(logPath), expected);
}

// The interval is measured on the clock, not counted in blocks.
TEST_F(CaptureEndToEndTest, OneSecondIntervalTakesTheFirstBlockOfEachSecond) {
  CMainFrame& f = StartOn();
  f.m_strCapturePath = logPath;
  ConnectAndTakeG();
  shell.SendCommand(res::kCmdRecord);
  std::vector<std::string> expected;
  for (int k = 0; k < 12; ++k) {
    if (k % 4 == 0) {
      clock.now += 1;
      expected.push_back(RecordAfterStamp(k / 4, k));
    }
    ASSERT_TRUE(box->Send(NumberedBlock(k)));
    ASSERT_TRUE(RunUntilBlocks(static_cast<std::size_t>(k) + 1)) << "block " << k;
  }
  shell.SendCommand(res::kCmdRecord);
  std::vector<std::string> records;
  for (const std::string& line : LogLines(logPath)) records.push_back(line.substr(14));
  EXPECT_EQ(records, expected);
}

// A recording process that is killed keeps in its log every record it had written.
class CaptureProcessTest : public ::testing::Test {
 protected:
  // The driver records from the pseudo-terminal into the log until `records` records are
  // written; true when it said so within the bound.
  bool RecordUntil(test::ChildProcess& driver, test::PtyPeer& box, int records) {
    if (!driver.started()) return false;
    const std::string done = "TITLE RECORDING:" + std::to_string(records);
    bool recording = false;
    int sent = 0;
    while (auto line = driver.ReadLine(10s)) {
      if (line->rfind("MESSAGE", 0) == 0) ADD_FAILURE() << *line;
      if (*line == done) return true;
      if (*line == "TITLE RECORDING...") recording = true;
      // One block at a time: the next goes once the last one's record is written.
      if (recording && (line->rfind("TITLE RECORDING", 0) == 0) && sent < records) {
        if (!box.Send(NumberedBlock(sent++))) return false;
      }
    }
    return false;
  }
  std::vector<std::string> RecordsAfterStamp() {
    std::vector<std::string> out;
    for (const std::string& line : LogLines(logPath)) out.push_back(line.size() >= 14 ? line.substr(14) : line);
    return out;
  }
  static std::vector<std::string> Expected(int records) {
    std::vector<std::string> out;
    for (int k = 0; k < records; ++k) out.push_back(RecordAfterStamp(k, k));
    return out;
  }

  test::TempDir work;
  std::string logPath = work.File("killed.txt");
};

TEST_F(CaptureProcessTest, KilledWhileRecordingKeepsEveryRecordWritten) {
  if (!std::filesystem::exists(kDriver)) GTEST_SKIP() << "no driver";
  for (const int records : {1, 25}) {
    SCOPED_TRACE(records);
    test::PtyPeer box;
    test::ChildProcess driver({kDriver, box.devicePath(), logPath, "0", "19200"}, {}, work.path());
    ASSERT_TRUE(RecordUntil(driver, box, records));
    ASSERT_TRUE(driver.Signal(SIGKILL));
    const std::optional<int> status = driver.Wait(10s);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(RecordsAfterStamp(), Expected(records));
  }
}

TEST_F(CaptureProcessTest, ShutDownWhileRecordingClosesTheLog) {
  if (!std::filesystem::exists(kDriver)) GTEST_SKIP() << "no driver";
  test::PtyPeer box;
  test::ChildProcess driver({kDriver, box.devicePath(), logPath, "0", "19200"}, {}, work.path());
  ASSERT_TRUE(RecordUntil(driver, box, 10));
  // More data is on its way while the program shuts down.
  ASSERT_TRUE(box.Send(NumberedBlock(10).substr(0, 100)));
  driver.CloseInput();
  const std::optional<int> status = driver.Wait(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(RecordsAfterStamp(), Expected(10));
}

}  // namespace
