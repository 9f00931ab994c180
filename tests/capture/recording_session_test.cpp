// The recording that the window and the console both run, over fields of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/capture_recording.h"
#include "support/capture_log.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"
#include "support/unwritable_file.h"

namespace {

using platform::MessageButtons;
using test::FileText;
using test::LogLines;
using test::MessageRecord;

constexpr std::int64_t kStart = 1173947405;  // 2007-03-15 08:30:05 UTC

// Recording works on these fields themselves, so the tests set them beforehand and read its
// results straight from them. They are declared before it because members are built in order of
// declaration.
class RecordingSessionTest : public ::testing::Test {
 protected:
  std::FILE* file = nullptr;
  bool running = false;
  std::int32_t count = 0;
  std::uint32_t lastCapture = 0;
  capture::Recording recording{file, running, count, lastCapture};
  decode::CaptureEntries entries{};
  test::TestClock clock;
  test::TempDir dir;
  // Its initializer calls dir, so it has to stay declared after it.
  std::string logPath = dir.File("log.txt");

  // One block at `time`: a record when one is due.
  void BlockAt(std::int64_t time) {
    // Set before Write, which is given no time but the clock's.
    clock.now = time;
    if (recording.Due(1, clock.now)) {
      EXPECT_EQ(recording.Write(clock, entries), capture::Failures{});
    }
  }
  void TearDown() override {
    // Reached with an open log only when a test ends before its recording does: Stop and a failed
    // Write both leave the pointer null, so nothing is closed twice.
    if (file != nullptr) std::fclose(file);
  }
};

TEST_F(RecordingSessionTest, StartsEmptiedWritesCountedRecordsAndStops) {
  std::ofstream(logPath) << "old contents\n";
  // Not zero, so that the reset by Start shows.
  count = 7;
  EXPECT_EQ(recording.Start(logPath, true), capture::Failures{});
  EXPECT_TRUE(running);
  EXPECT_EQ(count, 0);
  // Read before any block arrives: Start itself empties the log, not the first record.
  EXPECT_EQ(FileText(logPath), "");

  entries[0] = "$IIXDR,C,18.6,C,0*6F\r";
  BlockAt(kStart);
  BlockAt(kStart);  // within the interval: no record
  BlockAt(kStart + 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(lastCapture, static_cast<std::uint32_t>(kStart + 1));
  // Stopped before the log is read, since records may sit in the stream's buffer until it is
  // closed.
  EXPECT_EQ(recording.Stop(), capture::Failures{});
  EXPECT_FALSE(running);
  EXPECT_EQ(file, nullptr);
  // Numbers start at 0, so the two records of a count of 2 are 00000000 and 00000001, one second
  // apart.
  EXPECT_EQ(LogLines(logPath), (std::vector<std::string>{"20070315083005,00000000,$IIXDR,C,18.6,C,0*6F",
                                                         "20070315083006,00000001,$IIXDR,C,18.6,C,0*6F"}));

  // Stopped: nothing is due, and the last capture is kept for the next recording.
  EXPECT_FALSE(recording.Due(0, kStart + 10));
  EXPECT_EQ(lastCapture, static_cast<std::uint32_t>(kStart + 1));
}

TEST_F(RecordingSessionTest, AStartThatFailsLeavesItOffWithItsReason) {
  struct Case {
    const char* name;
    bool lineUp;
    std::string path;
    capture::Failures failures;
  };
  // With the line down Start gives no reason at all, so an empty result alone does not mean that
  // recording began.
  const std::vector<Case> cases = {
      {"line down", false, dir.File("a.txt"), {}},
      {"no path", true, "", {"No Capture file path specified"}},
      {"unopenable",
       true,
       dir.File("missing/a.txt"),
       {"Could not Open Capture File\n" + dir.File("missing/a.txt") + ": no such file or directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set afresh for each case: even a Start that fails brings the count back to 0.
    count = 5;
    EXPECT_EQ(recording.Start(c.path, c.lineUp), c.failures);
    EXPECT_FALSE(running);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(std::filesystem::exists(c.path));
    EXPECT_FALSE(recording.Due(0, kStart));
  }
}

// A record the log cannot take closes and stops the recording before anyone is told, and
// leaves the count at the records written.
TEST_F(RecordingSessionTest, AWriteThatFailsClosesAndStops) {
  test::UnwritableFile unwritable;
  ASSERT_EQ(recording.Start(unwritable.path(), true), capture::Failures{});
  // Only after Start, so that the log opens and the failure falls on the record.
  unwritable.RefuseWrites();
  // Also after Start, which would zero it.
  count = 3;
  ASSERT_TRUE(recording.Due(1, kStart));
  EXPECT_EQ(recording.Write(clock, entries), capture::Failures{"Error Writing to file"});
  EXPECT_FALSE(running);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(count, 3);
  // Five seconds on, so it is the stop and not the interval that holds the record back.
  EXPECT_FALSE(recording.Due(1, kStart + 5));
}

TEST(RecordingFailuresTest, EachIsShownAsAnError) {
  test::ScriptedShell shell;
  // With no failures the result is true and no box appears; otherwise it is false, after one box a
  // failure in the order given.
  EXPECT_TRUE(capture::ShowFailures(shell, {}));
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_FALSE(capture::ShowFailures(shell, {"Error Writing to file", "Could not Close File"}));
  EXPECT_EQ(shell.messages, (std::vector<MessageRecord>{{"Error Writing to file", "Error", MessageButtons::Ok},
                                                        {"Could not Close File", "Error", MessageButtons::Ok}}));
}

}  // namespace
