// Recording through a pseudo-terminal: with the test playing the box, which sends blocks
// whose sentences it knows, and with the simulated box streaming as a real one does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "serial_frame_fixture.h"
#include "support/boxsim_process.h"
#include "support/capture_log.h"
#include "support/child_process.h"
#include "support/nmea.h"

namespace {

using test::Block;
using test::LogLines;
using test::Sentence;
using namespace std::chrono_literals;

const std::string kDriver = std::string(KELVANE_BIN_DIR) + "/kelvane-capture-driver";
const std::string kBoxsim = std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim";
// The simulated box sends at this rate, so that blocks come quickly.
const std::vector<std::string> kFastBox = {"--send-baud", "115200"};

// The fields of a record after its number: "$...*hh" sentences with a valid checksum, or
// empty. Empty when the line is no record.
std::vector<std::string> RecordFields(const std::string& line, int number) {
  char head[16];
  std::snprintf(head, sizeof head, ",%08d,", number);
  if (line.size() < 24 || line.find_first_not_of("0123456789") != 14 || line.compare(14, 10, head) != 0) return {};
  std::vector<std::string> fields;
  std::size_t begin = 24;
  while (true) {
    const std::size_t comma = line.find(",$", begin);
    fields.push_back(line.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
    if (comma == std::string::npos) return fields;
    begin = comma + 1;
  }
}

bool IsWholeSentence(const std::string& field) {
  const std::size_t star = field.rfind('*');
  return field.size() > 4 && field[0] == '$' && star == field.size() - 3 &&
         test::NmeaSentence(field.substr(1, star - 1)) == field + "\r\n";
}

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

// The capture slots as the record after each block used them, joined as a record does.
std::string JoinedSlots(const std::array<std::string, CMainFrame::kCaptureEntries>& slots) {
  const auto withoutLast = [](const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1); };
  std::string text = withoutLast(slots[0]);
  for (int i = 1; i < 16; ++i) {
    if (!slots[i].empty()) text += "," + withoutLast(slots[i]);
  }
  return text;
}

TEST_F(CaptureEndToEndTest, SixtyRecordsFromTheSimulatedBox) {
  test::BoxsimProcess sim(kBoxsim, kFastBox, dir.path());
  ASSERT_TRUE(sim.started());
  PlugIn(sim.devicePath());
  CMainFrame& f = StartOn();
  f.m_nCaptureInterval = 0;
  f.m_strCapturePath = logPath;
  std::vector<std::string> texts;  // what each recorded block left in the slots
  const auto paintBlock = shell.onRepaint;
  shell.onRepaint = [&] {
    paintBlock();
    if (f.m_bRecording && !f.m_bRedrawBackground) texts.push_back(JoinedSlots(f.m_strCaptureValue));
  };
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  shell.SendCommand(res::kCmdRecord);
  ASSERT_TRUE(shell.RunUntil([&] { return f.m_nCaptureCount == 60; }, 20s));
  shell.SendCommand(res::kCmdRecord);
  Connect();
  EXPECT_EQ(texts.size(), 60u);

  const std::vector<std::string> lines = LogLines(logPath);
  ASSERT_EQ(lines.size(), 60u);
  int sentences = 0;
  for (int k = 0; k < 60; ++k) {
    char head[32];
    std::snprintf(head, sizeof head, "20070315083005,%08d,", k);
    EXPECT_EQ(lines[k], head + texts[k]);
    for (const std::string& field : RecordFields(lines[k], k)) {
      EXPECT_TRUE(field.empty() || IsWholeSentence(field)) << field;
      sentences += field.empty() ? 0 : 1;
    }
  }
  EXPECT_GT(sentences, 60) << "the box's transducer sentences reach the log";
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

TEST_F(CaptureProcessTest, KilledWhileRecordingFromTheSimulatedBox) {
  if (!std::filesystem::exists(kDriver)) GTEST_SKIP() << "no driver";
  test::BoxsimProcess sim(kBoxsim, kFastBox, work.path());
  ASSERT_TRUE(sim.started());
  test::ChildProcess driver({kDriver, sim.devicePath(), logPath, "0", "19200"}, {}, work.path());
  ASSERT_TRUE(driver.started());
  bool written = false;
  while (auto line = driver.ReadLine(10s)) {
    if (line->rfind("MESSAGE", 0) == 0) ADD_FAILURE() << *line;
    if ((written = *line == "TITLE RECORDING:40")) break;
  }
  ASSERT_TRUE(written);
  ASSERT_TRUE(driver.Signal(SIGKILL));
  ASSERT_TRUE(driver.Wait(10s).has_value());

  // All 40, perhaps a few more that were written before the kill landed; each one whole.
  const std::vector<std::string> lines = LogLines(logPath);
  ASSERT_GE(lines.size(), 40u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::vector<std::string> fields = RecordFields(lines[k], static_cast<int>(k));
    ASSERT_FALSE(fields.empty()) << lines[k];
    for (const std::string& field : fields) {
      EXPECT_TRUE(field.empty() || IsWholeSentence(field)) << field;
    }
  }
}

// Under a file size limit the record that crosses it fails with "Error Writing to file" and
// is taken out again; the program goes on. The test itself does not ignore SIGXFSZ, so the
// driver ignores it only because it does so at start-up.
TEST_F(CaptureProcessTest, AFileSizeLimitStopsTheRecordingWithAnErrorAndWholeRecords) {
  if (!std::filesystem::exists(kDriver)) GTEST_SKIP() << "no driver";
  ASSERT_FALSE(test::IgnoresSignal(getpid(), SIGXFSZ));
  test::PtyPeer box;
  test::ChildProcess driver({kDriver, box.devicePath(), logPath, "0", "19200"}, {}, work.path());
  ASSERT_TRUE(RecordUntil(driver, box, 2));
  const std::size_t whole = std::filesystem::file_size(logPath);
  // The third record goes past the limit in its middle.
  const rlimit limit{whole + 30, RLIM_INFINITY};
  ASSERT_EQ(prlimit(driver.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  ASSERT_TRUE(box.Send(NumberedBlock(2)));
  std::vector<std::string> lines;
  while (auto line = driver.ReadLine(10s)) {
    lines.push_back(*line);
    if (line->rfind("MESSAGE", 0) == 0) break;
  }
  // The title shows the status text again (none here) before the message.
  EXPECT_EQ(lines, (std::vector<std::string>{"TITLE ", "MESSAGE Error: Error Writing to file"}));
  EXPECT_EQ(RecordsAfterStamp(), Expected(2));
  EXPECT_EQ(std::filesystem::file_size(logPath), whole);

  driver.CloseInput();
  const std::optional<int> status = driver.Wait(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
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
