/*
 * Drives the frame's recording logic in-process, with no serial device: tests set the connected
 * flag, the capture slots and the clock by hand, then send the record command or run the capture
 * trigger. A block passes through the trigger, which decides by the interval whether it is due, to
 * a record appended to the log and a new count in the title. The checks read the log file, title,
 * message boxes and frame fields. The same command starts and stops a recording, so the order of
 * calls matters, and the time of the last record outlives a stop.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/capture_log.h"
#include "support/frame_fixture.h"
#include "support/refused_syscalls.h"

namespace {

using platform::MessageButtons;
using test::FileIsOpen;
using test::FileText;
using test::LogLines;
using test::MessageRecord;

// Slots hold a sentence with its closing carriage return; the record drops that last character and
// adds its own line end.
const std::string kXdr0 = "$IIXDR,C,18.6,C,0*6F\r";
const std::string kXdr1 = "$IIXDR,C,21.4,C,1*66\r";
constexpr std::int64_t kExampleTime = 1173947405;  // 2007-03-15 08:30:05

// The line of record `number` with every slot empty, written at `time` (UTC).
std::string EmptyRecord(std::int64_t time, std::size_t number) {
  const std::time_t t = static_cast<std::time_t>(time);
  // The stamp is formed in UTC, so it equals a log's stamp only where the frame's local time is
  // UTC as well, which the literal stamps in these tests also rely on.
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &utc);
  char numberText[24];
  // Zero-padded to at least eight digits: record 12 becomes 00000012.
  std::snprintf(numberText, sizeof numberText, "%08zu", number);
  // The trailing comma belongs to slot 0, which gets a field even when it is empty; empty later
  // slots add nothing.
  return std::string(stamp) + "," + numberText + ",";
}

class CaptureTest : public test::FrameTest {
 protected:
  CMainFrame& StartConnected() {
    CMainFrame& f = Start();
    // Set by hand because the record command does nothing but reset the count and repaint while
    // the frame is not connected.
    f.m_bConnected = true;
    f.m_strCapturePath = logPath;
    return f;
  }
  // A toggle: it starts a recording when none runs and stops the running one, so tests call it in
  // pairs.
  void Record() { shell.SendCommand(res::kCmdRecord); }
  // What one received block does once it is decoded: the slots hold its sentences, then
  // the trigger runs.
  void BlockAt(std::int64_t time) {
    // The clock must be set first, since the trigger takes from it both the interval check and the
    // stamp. The slots are left alone, so a slot filled once appears in each later record until a
    // test changes it.
    clock.now = time;
    frame->CaptureTrigger();
  }
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> out;
    for (const auto& m : shell.messages) out.push_back(m.text);
    return out;
  }

  std::string logPath = dir.File("log.txt");
};

TEST_F(CaptureTest, StartFailuresLeaveRecordingOff) {
  struct Case {
    const char* name;
    bool connected;
    std::string path;
    std::vector<MessageRecord> messages;
  };
  // Without a connection the command is refused silently; the other two failures each show one
  // message box.
  const std::vector<Case> cases = {
      {"not connected", false, dir.File("a.txt"), {}},
      {"no path", true, "", {{"No Capture file path specified", "Error", MessageButtons::Ok}}},
      {"unopenable",
       true,
       dir.File("missing/a.txt"),
       {{"Could not Open Capture File\n" + dir.File("missing/a.txt") + ": no such file or directory", "Error",
         MessageButtons::Ok}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame& f = Start();
    f.m_bConnected = c.connected;
    f.m_strCapturePath = c.path;
    // A leftover count shows that even a refused start sets it back to 0.
    f.m_nCaptureCount = 5;
    shell.messages.clear();
    const int repaints = shell.repaints;
    Record();
    EXPECT_EQ(shell.messages, c.messages);
    EXPECT_FALSE(f.m_bRecording);
    EXPECT_EQ(f.m_pCaptureFile, nullptr);
    EXPECT_EQ(f.m_nCaptureCount, 0);
    EXPECT_EQ(shell.title, "Kelvane");
    EXPECT_EQ(shell.repaints, repaints + 1);
    EXPECT_FALSE(std::filesystem::exists(c.path));
    // Ten seconds on, a block would be due if a recording were running; the last record time
    // staying 0 shows that the trigger ignored it.
    BlockAt(clock.now + 10);
    EXPECT_EQ(f.m_timeLastCapture, 0u);
    Close();
  }
}

TEST_F(CaptureTest, RightAfterStartUpThereIsNoPath) {
  CMainFrame& f = Start();
  f.m_bConnected = true;
  Record();
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"No Capture file path specified"});
}

TEST_F(CaptureTest, RecordingStartsWritesAndStops) {
  CMainFrame& f = StartConnected();
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the start empties the file.
  std::ofstream(logPath) << "old contents\n";
  const int repaints = shell.repaints;
  Record();
  EXPECT_TRUE(f.m_bRecording);
  EXPECT_NE(f.m_pCaptureFile, nullptr);
  EXPECT_EQ(shell.title, "RECORDING...");
  EXPECT_EQ(shell.repaints, repaints + 1);
  EXPECT_EQ(FileText(logPath), "") << "a start empties the file";

  f.m_strCaptureValue[0] = kXdr0;
  BlockAt(kExampleTime);
  // The title counts records written while the log numbers them from 0, so record 00000000 gives
  // RECORDING:1.
  EXPECT_EQ(shell.title, "RECORDING:1");
  EXPECT_EQ(f.m_nCaptureCount, 1);
  EXPECT_EQ(f.m_timeLastCapture, static_cast<std::uint32_t>(kExampleTime));
  // Each record is in the file as soon as it is written, before the log is closed.
  EXPECT_EQ(FileText(logPath), "20070315083005,00000000,$IIXDR,C,18.6,C,0*6F\r\n");

  BlockAt(kExampleTime + 1);
  EXPECT_EQ(shell.title, "RECORDING:2");

  f.m_strBoxStatus = "AUTO";
  Record();
  EXPECT_FALSE(f.m_bRecording);
  EXPECT_EQ(f.m_pCaptureFile, nullptr);
  EXPECT_EQ(shell.title, "AUTO");
  EXPECT_EQ(f.m_nCaptureCount, 0);
  // One repaint for the start and one for the stop; the two records in between cause none.
  EXPECT_EQ(shell.repaints, repaints + 2);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_FALSE(FileIsOpen(logPath));
  EXPECT_EQ(LogLines(logPath), (std::vector<std::string>{"20070315083005,00000000,$IIXDR,C,18.6,C,0*6F",
                                                         "20070315083006,00000001,$IIXDR,C,18.6,C,0*6F"}));

  // Stopped: later blocks leave the closed log alone.
  BlockAt(kExampleTime + 5);
  EXPECT_EQ(LogLines(logPath).size(), 2u);
  EXPECT_EQ(shell.title, "AUTO");
}

TEST_F(CaptureTest, StopShowsAnEmptyStatusTextWhenThereIsNone) {
  StartConnected();
  Record();
  Record();
  EXPECT_EQ(shell.title, "");
}

TEST_F(CaptureTest, RecordTextFromTheSlots) {
  struct Case {
    const char* name;
    std::map<int, std::string> slots;
    std::string line;
  };
  const std::string sdm = "$SDDBT,12.1,f,3.7,M,2.0,F*2E\r";
  // 7 + 395 = 402 characters and the carriage return; the expected line keeps the first 402.
  const std::string longSlot = "$IIXDR," + std::string(395, 'A') + "\r";
  // Slot 0 is written without a comma of its own, and slots 1 to 15 add a comma and their text
  // only if they are not empty. With only slot 1 filled, the head's comma is followed directly by
  // that slot's comma, giving two in a row. A slot holding just a carriage return is not empty, so
  // it still adds its comma. Text is cut at the first carriage return or line feed, whichever
  // comes first.
  const std::vector<Case> cases = {
      {"slots 0 and 1", {{0, kXdr0}, {1, kXdr1}}, "20070315083005,00000012,$IIXDR,C,18.6,C,0*6F,$IIXDR,C,21.4,C,1*66"},
      {"all empty", {}, "20070315083005,00000012,"},
      {"only slot 1", {{1, kXdr1}}, "20070315083005,00000012,,$IIXDR,C,21.4,C,1*66"},
      {"slot 0 empty, slot 3 filled", {{3, sdm}}, "20070315083005,00000012,,$SDDBT,12.1,f,3.7,M,2.0,F*2E"},
      {"slot 15 counts, slot 16 does not", {{0, "A\r"}, {15, "P\r"}, {16, "Q\r"}}, "20070315083005,00000012,A,P"},
      {"a one-character slot gives an empty field", {{0, "\r"}, {2, "\r"}, {4, "B\r"}}, "20070315083005,00000012,,,B"},
      {"a long text is written whole", {{0, longSlot}}, "20070315083005,00000012," + longSlot.substr(0, 402)},
      {"a slot that runs on past its line end stops there",
       {{0, "$IIXDR,C,18.6\r\n$SDDBT,1\r"}, {1, "$SD\nDBT\r"}},
       "20070315083005,00000012,$IIXDR,C,18.6,$SD"},
  };
  CMainFrame& f = StartConnected();
  // Started once before the loop so that the first command in each pass is a stop and the second a
  // start; without it the pair would leave recording off.
  Record();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record();
    Record();  // a new recording: an empty log
    f.m_strCaptureValue = {};
    for (const auto& [slot, text] : c.slots) f.m_strCaptureValue[slot] = text;
    // Set after the start, which resets the count to 0.
    f.m_nCaptureCount = 12;
    clock.now = kExampleTime;
    // Called directly, not through the trigger, so that cases sharing one clock time are not held
    // back by the interval.
    EXPECT_TRUE(f.WriteCaptureRecord());
    EXPECT_EQ(FileText(logPath), c.line + "\r\n");
    EXPECT_EQ(shell.title, "RECORDING:13");
  }
}

TEST_F(CaptureTest, LocalTimeIsTakenFromOneReading) {
  CMainFrame& f = StartConnected();
  Record();
  clock.now = 1230767999;  // 2008-12-31 23:59:59: every field rolls over a second later
  EXPECT_TRUE(f.WriteCaptureRecord());
  clock.now += 1;
  EXPECT_TRUE(f.WriteCaptureRecord());
  EXPECT_EQ(LogLines(logPath), (std::vector<std::string>{"20081231235959,00000000,", "20090101000000,00000001,"}));
}

TEST_F(CaptureTest, TwoRecordingsIntoOnePath) {
  CMainFrame& f = StartConnected();
  f.m_nCaptureInterval = 0;
  Record();
  for (int i = 0; i < 3; ++i) BlockAt(kExampleTime + i);
  Record();
  ASSERT_EQ(LogLines(logPath).size(), 3u);

  Record();
  EXPECT_EQ(FileText(logPath), "");
  BlockAt(kExampleTime + 10);
  EXPECT_EQ(LogLines(logPath), std::vector<std::string>{"20070315083015,00000000,"});
  EXPECT_EQ(shell.title, "RECORDING:1");
}

// Blocks arrive at the given times; the records are written at the expected ones.
TEST_F(CaptureTest, RecordsFollowBlocksAndTheInterval) {
  struct Case {
    const char* name;
    std::int32_t interval;
    std::vector<int> blocks;  // seconds after the start
    std::vector<int> records;
  };
  // A block is recorded once at least the interval has passed since the last record, not on a
  // fixed grid. With interval 10, the blocks at 3 and 9 are too early, 10 is exactly due, 15 and
  // 19 are skipped, 20 is due again, and 31 is taken because 11 seconds have gone by.
  const std::vector<Case> cases = {
      {"interval 0: every block", 0, {0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}},
      {"interval 1, blocks faster than that", 1, {0, 0, 0, 1, 1, 2, 4, 4}, {0, 1, 2, 4}},
      {"interval 10", 10, {0, 3, 9, 10, 15, 19, 20, 31}, {0, 10, 20, 31}},
      {"no block for a long time: no record", 1, {0, 600}, {0, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMainFrame& f = StartConnected();
    f.m_nCaptureInterval = c.interval;
    Record();
    for (int t : c.blocks) BlockAt(kExampleTime + t);
    std::vector<std::string> expected;
    // Numbers count records, not blocks, so skipped blocks leave no gap.
    for (std::size_t i = 0; i < c.records.size(); ++i) expected.push_back(EmptyRecord(kExampleTime + c.records[i], i));
    EXPECT_EQ(LogLines(logPath), expected);
    Close();
  }
}

TEST_F(CaptureTest, IntervalChangedWhileRecording) {
  CMainFrame& f = StartConnected();
  ASSERT_EQ(f.m_nCaptureInterval, 1);
  Record();
  BlockAt(kExampleTime);
  shell.SendCommand(res::kCmdCapture5Min);
  ASSERT_EQ(f.m_nCaptureInterval, 300);
  // Blocks at 1, 8, 15 and so on up to 295 would each be due under the old interval of 1 second;
  // none is under 300, which applies at once and counts from the last record.
  for (int t = 1; t < 300; t += 7) BlockAt(kExampleTime + t);
  EXPECT_EQ(LogLines(logPath).size(), 1u);
  BlockAt(kExampleTime + 300);
  BlockAt(kExampleTime + 301);
  EXPECT_EQ(LogLines(logPath), (std::vector<std::string>{"20070315083005,00000000,", "20070315083505,00000001,"}));
}

// The time of the last record carries over into the next recording of the same run.
TEST_F(CaptureTest, LastRecordTimeCarriesOverToTheNextRecording) {
  CMainFrame& f = StartConnected();
  f.m_nCaptureInterval = 10;
  Record();
  BlockAt(kExampleTime);
  Record();
  Record();
  // Only 3 of the 10 seconds have passed since the previous recording's record, so the new log
  // stays empty; the block at 10 is due and takes number 0.
  BlockAt(kExampleTime + 3);
  EXPECT_EQ(FileText(logPath), "");
  BlockAt(kExampleTime + 10);
  EXPECT_EQ(LogLines(logPath), std::vector<std::string>{"20070315083015,00000000,"});
}

TEST_F(CaptureTest, WriteErrorStopsTheRecording) {
  CMainFrame& f = StartConnected();
  // This Linux device opens normally but fails each write for lack of space, so the start succeeds
  // and the first record is what fails.
  f.m_strCapturePath = "/dev/full";
  f.m_strBoxStatus = "PAGE 2 ";
  Record();
  ASSERT_TRUE(f.m_bRecording);
  ASSERT_EQ(shell.title, "RECORDING...");
  // A block that arrives while the message is open finds the recording already stopped,
  // and the title says so already.
  shell.onMessageBox = [&](const MessageRecord&) {
    EXPECT_FALSE(f.m_bRecording);
    EXPECT_EQ(f.m_pCaptureFile, nullptr);
    EXPECT_EQ(shell.title, "PAGE 2 ");
    // Re-enters the trigger from inside the message box. Were the recording still on, this block
    // would fail too and raise a second message, which the single expected message rules out.
    BlockAt(kExampleTime + 1);
  };
  BlockAt(kExampleTime);
  shell.onMessageBox = nullptr;
  EXPECT_EQ(shell.messages, (std::vector<MessageRecord>{{"Error Writing to file", "Error", MessageButtons::Ok}}));
  EXPECT_FALSE(f.m_bRecording);
  EXPECT_EQ(f.m_pCaptureFile, nullptr);
  // The status text, as a stop shows it: the title no longer claims a recording.
  EXPECT_EQ(shell.title, "PAGE 2 ");
  EXPECT_EQ(f.m_nCaptureCount, 0);
  EXPECT_FALSE(FileIsOpen("/dev/full"));

  // The program goes on: nothing more is written, and a new recording works.
  BlockAt(kExampleTime + 5);
  EXPECT_EQ(shell.messages.size(), 1u);
  f.m_strCapturePath = logPath;
  Record();
  EXPECT_TRUE(f.m_bRecording);
  BlockAt(kExampleTime + 10);
  EXPECT_EQ(LogLines(logPath), std::vector<std::string>{"20070315083015,00000000,"});
}

// The kernel refuses close(): stopping reports it, and the recording is over all the same.
TEST_F(CaptureTest, ALogThatCannotBeClosedAtTheStopIsReported) {
  CMainFrame& f = StartConnected();
  Record();
  BlockAt(kExampleTime);
  f.m_strBoxStatus = "AUTO";
  // The command runs with close() failing with EIO; where the filter cannot be set up the test is
  // skipped.
  if (!test::RunRefusingSyscalls({SYS_close}, EIO, [this] { Record(); })) GTEST_SKIP() << "no seccomp filters here";
  EXPECT_EQ(shell.messages, (std::vector<MessageRecord>{{"Could not Close File", "Error", MessageButtons::Ok}}));
  EXPECT_FALSE(f.m_bRecording);
  EXPECT_EQ(f.m_pCaptureFile, nullptr);
  EXPECT_EQ(f.m_nCaptureCount, 0);
  EXPECT_EQ(shell.title, "AUTO");
  // The record reached the file when it was written, so the failed close does not lose it.
  EXPECT_EQ(LogLines(logPath), std::vector<std::string>{"20070315083005,00000000,"});
}

TEST_F(CaptureTest, AWriteErrorOnALogThatCannotBeClosedReportsBoth) {
  CMainFrame& f = StartConnected();
  f.m_strCapturePath = "/dev/full";
  Record();
  ASSERT_TRUE(f.m_bRecording);
  if (!test::RunRefusingSyscalls({SYS_close}, EIO, [this] { BlockAt(kExampleTime); })) {
    GTEST_SKIP() << "no seccomp filters here";
  }
  // The order matters: the write error is reported before the failure to close that follows from
  // stopping.
  EXPECT_EQ(shell.messages, (std::vector<MessageRecord>{{"Error Writing to file", "Error", MessageButtons::Ok},
                                                        {"Could not Close File", "Error", MessageButtons::Ok}}));
  EXPECT_FALSE(f.m_bRecording);
  EXPECT_EQ(f.m_pCaptureFile, nullptr);
  // The status text, as a stop shows it (the box has sent none here).
  EXPECT_EQ(shell.title, "");
  EXPECT_EQ(f.m_nCaptureCount, 0);
}

// A record that only partly fits (the file size limit is reached in the middle of it) is
// taken out again, so the log ends with the last whole record.
TEST_F(CaptureTest, PartlyWrittenRecordIsTakenOut) {
  CMainFrame& f = StartConnected();
  f.m_strCaptureValue[0] = kXdr0;
  Record();
  BlockAt(kExampleTime);
  const std::string first = FileText(logPath);
  // 14 for the stamp, 8 for the number, 2 commas, 20 for the sentence and 2 for the line end.
  ASSERT_EQ(first.size(), 46u);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process; ignored, it lets the write past the limit fail with
  // an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // The second record would also need 46 bytes, from 46 to 92. Only 24 fit below 70, which is just
  // its stamp, number and two commas, so the write breaks off before the sentence. Only the soft
  // limit is lowered, so it can be raised again.
  limited.rlim_cur = 70;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  BlockAt(kExampleTime + 1);
  // The limit goes back before the signal handler, so at no moment could a write past the limit
  // end the test process.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"Error Writing to file"});
  EXPECT_FALSE(f.m_bRecording);
  // The 24 bytes that did fit are gone again.
  EXPECT_EQ(FileText(logPath), first);
}

TEST_F(CaptureTest, ClosingTheWindowClosesARunningRecording) {
  StartConnected();
  Record();
  BlockAt(kExampleTime);
  // Checked before closing, so that the same check afterwards proves the close released the file.
  ASSERT_TRUE(FileIsOpen(logPath));
  Close();
  EXPECT_FALSE(FileIsOpen(logPath));
  EXPECT_EQ(LogLines(logPath), std::vector<std::string>{"20070315083005,00000000,"});
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(CaptureTest, TriggerDoesNothingWhileIdle) {
  const CMainFrame& f = StartConnected();
  BlockAt(kExampleTime);
  EXPECT_EQ(f.m_timeLastCapture, 0u);
  EXPECT_EQ(shell.title, "Kelvane");
  // The log is created by the start of a recording, not by a block.
  EXPECT_FALSE(std::filesystem::exists(logPath));
}

}  // namespace
