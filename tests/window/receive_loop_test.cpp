#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "serial/box_status.h"
#include "serial_frame_fixture.h"
#include "support/grid_text.h"
#include "support/paced_sender.h"

namespace {

using test::Block;
using namespace std::chrono_literals;

TEST(SerialBoxStatusTest, TakesTheTextUpToTheCommaOfTheStatusSentence) {
  const std::string status = "$PQRVS,RUN 4800,OK,00012,000000000000";
  struct Case {
    const char* what;
    std::string block;
    std::string expected;  // the old text is "OLD"
  };
  for (const Case& c : {
           Case{"a status sentence", Block("junk" + status), "RUN 4800"},
           Case{"ten characters, the tenth a comma", Block("$PQRVS,ABCDEFGHI,,,,,,,,,,,,,,,,,,,,,,,,,,,,"),
                "ABCDEFGHI"},
           Case{"an empty text", Block("$PQRVS,,OK,00012,000000000000000000000"), ""},
           Case{"ten characters without a comma", Block("$PQRVS,ABCDEFGHIJK,OK,0000000000000000000"), ""},
           Case{"no status sentence", Block("$SDDBT,1,f,2,M,3,F*00"), ""},
           Case{"the sentence within the last 34 characters", std::string(246, ' ') + status.substr(0, 34), "OLD"},
           Case{"the sentence just far enough from the end", std::string(245, ' ') + status.substr(0, 35), "RUN 4800"},
           Case{"only the first sentence counts", Block(status + "$PQRVS,SECOND,"), "RUN 4800"},
       }) {
    std::string text = "OLD";
    serial::UpdateBoxStatus(c.block, text);
    EXPECT_EQ(text, c.expected) << c.what;
  }
}

class SerialReceiveLoopTest : public test::SerialFrameTest {};

TEST_F(SerialReceiveLoopTest, EachFullBlockIsDecodedAndPaintedOnceAndNoSoonerThanItsLastByte) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  const std::string block = Block(test::NmeaSentence("PQRVS,ONE,OK,19200,0000000001"));
  ASSERT_TRUE(box->Send(block.substr(0, 279)));
  shell.RunUntil([] { return false; }, 300ms);
  EXPECT_TRUE(blockStatuses.empty());

  ASSERT_TRUE(box->Send(block.substr(279) + Block(test::NmeaSentence("PQRVS,TWO,OK,19200,0000000002"))));
  ASSERT_TRUE(RunUntilBlocks(2));
  EXPECT_EQ(blockStatuses, (std::vector<std::string>{"ONE", "TWO"}));
  // Only the cells were painted: the next paint draws the background again.
  EXPECT_TRUE(f.m_bRedrawBackground);
}

TEST_F(SerialReceiveLoopTest, AZeroByteEndsTheBlockText) {
  CMainFrame& f = StartOn();
  f.m_strBoxStatus = "OLD";
  ConnectAndTakeG();
  std::string block =
      Block("$IIXDR,C,19.5,C,AIRTMP0*00 " + std::string(1, '\0') + test::NmeaSentence("PQRVS,AFTER,OK,1,1"));
  ASSERT_TRUE(box->Send(block));
  ASSERT_TRUE(RunUntilBlocks(1));
  // Neither the sentence before the zero (too close to the text's end) nor the status
  // after it counts.
  EXPECT_EQ(blockStatuses, std::vector<std::string>{""});
  EXPECT_EQ(test::RowText(f.m_nGrid, 0), "-----------");
}

TEST_F(SerialReceiveLoopTest, GarbageAndZeroBytesAreTakenBlockByBlockWithoutHarm) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  std::mt19937 random(7);
  std::string noise(serial::kBlockSize * 6, '\0');
  for (std::size_t i = serial::kBlockSize * 3; i < noise.size(); ++i) noise[i] = static_cast<char>(random());
  ASSERT_TRUE(box->Send(noise));
  ASSERT_TRUE(RunUntilBlocks(6));
  ASSERT_TRUE(box->Send(Block(test::NmeaSentence("PQRVS,FINE,OK,19200,1"))));
  ASSERT_TRUE(RunUntilBlocks(7));
  EXPECT_EQ(blockStatuses.back(), "FINE");
  EXPECT_TRUE(f.m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(SerialReceiveLoopTest, AReaderStartedWhileTheFlashToolHoldsThePortEndsAtOnce) {
  CMainFrame& f = StartOn();
  f.m_bPortBusy = 1;
  ConnectAndTakeG();
  ASSERT_TRUE(ReaderEnds());
  ASSERT_TRUE(box->Send(Block(test::NmeaSentence("PQRVS,IGNORED,OK,1,1"))));
  shell.RunUntil([] { return false; }, 200ms);
  EXPECT_TRUE(blockStatuses.empty());
  // It was looked at only then: a later change does not bring the reader back.
  f.m_bPortBusy = 0;
  shell.RunUntil([] { return false; }, 100ms);
  EXPECT_TRUE(blockStatuses.empty());
}

TEST_F(SerialReceiveLoopTest, ThePageShownWhenABlockArrivesDecidesWhatItShows) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  shell.SendCommand(res::kCmdPageMtwDbt);
  ASSERT_TRUE(box->Send(Block(test::NmeaSentence("SDDBT,0032.8,f,0010.0,M,0005.4,F"))));
  ASSERT_TRUE(RunUntilBlocks(1));
  EXPECT_EQ(f.m_strCaptureValue[4].substr(0, 33), "$SDDBT,0032.8,f,0010.0,M,0005.4,F");
  EXPECT_EQ(test::RowText(f.m_nGrid, 3), "Depth0010.0");
}

// The line fills faster than the reader takes it: the blocks still come, each exactly the
// next 280 bytes of the stream, until the last.
TEST_F(SerialReceiveLoopTest, AnUnpacedBurstComesThroughBlockForBlock) {
  StartOn(4800);
  ConnectAndTakeG();
  constexpr int kBlocks = 650;  // 182 KB, as `cat capture.nmea > /dev/pts/N` writes it
  std::thread feeder([this] { box->Send(test::NumberedBlocks(0, kBlocks), 10s); });
  const bool all = RunUntilBlocks(kBlocks, 30s);
  feeder.join();
  ASSERT_TRUE(all) << blockStatuses.size() << " of " << kBlocks << " blocks";
  EXPECT_EQ(blockStatuses, test::BlockNumberTexts(0, kBlocks));
  // The line goes on at its own pace afterwards.
  ASSERT_TRUE(box->Send(test::NumberedBlocks(kBlocks, 1)));
  ASSERT_TRUE(RunUntilBlocks(kBlocks + 1));
  EXPECT_EQ(blockStatuses.back(), test::BlockNumberText(kBlocks));
}

// A block handed to a UI thread that is busy (here one that runs no events) leaves the
// reader on the port, waiting with bytes of the next block queued; a holder of the port
// (a command from the window) must not wait for it.
TEST_F(SerialReceiveLoopTest, AHolderGetsThePortAtOnceWhileABlockWaitsForTheUiThread) {
  StartOn(4800);
  ConnectAndTakeG();
  const std::string blocks = test::NumberedBlocks(0, 2);
  ASSERT_TRUE(box->Send(blocks.substr(0, serial::kBlockSize)));
  std::this_thread::sleep_for(300ms);  // the reader takes the block and hands it off
  ASSERT_TRUE(box->Send(blocks.substr(serial::kBlockSize, 3)));
  ASSERT_TRUE(LineHolds(3));
  std::this_thread::sleep_for(100ms);  // far longer than the reader's rests after an arrival
  const auto start = std::chrono::steady_clock::now();
  {
    const serial::ReaderThread::Pause pause = frame->m_hReadThread->HoldOff();
    // A reader that stayed would keep the holder for the whole bound of 2 s; leaving takes
    // microseconds, and a loaded machine's scheduler a few milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(frame->m_hPort->QueuedIn(), 0) << "the bytes the reader found are its own";
  }
  ASSERT_TRUE(box->Send(blocks.substr(serial::kBlockSize + 3)));
  ASSERT_TRUE(RunUntilBlocks(2));
  EXPECT_EQ(blockStatuses, test::BlockNumberTexts(0, 2));
}

// The reader waits for the UI thread while a message box is open (here the capture's write
// error), and the line fills up meanwhile; once the box is closed every block comes.
TEST_F(SerialReceiveLoopTest, ALineThatFillsWhileAMessageBoxIsOpenIsTakenWholeAfterwards) {
  CMainFrame& f = StartOn(4800);
  ConnectAndTakeG();
  f.m_strCapturePath = "/dev/full";
  shell.SendCommand(res::kCmdRecord);
  ASSERT_TRUE(f.m_bRecording);
  constexpr int kBlocks = 300;  // three minutes of the line at 4800 baud
  std::thread feeder([this] { box->Send(test::NumberedBlocks(0, kBlocks), 10s); });
  // The box stays open until the line's buffers hold more than the reader's share and the
  // sender waits. A loaded machine can leave the feeder or the kernel's line worker
  // unscheduled for seconds, so this set-up wait is wide; it is no bound of the program's.
  constexpr auto kFillBound = 20s;
  bool filled = false;
  shell.onMessageBox = [&](const test::MessageRecord&) {
    filled = LineHolds(4 * static_cast<int>(serial::kBlockSize) + 1, kFillBound);
  };
  // Once the box is closed the rest takes a fraction of a second; the bound leaves room for a
  // loaded machine.
  const bool all = RunUntilBlocks(kBlocks, kFillBound + 10s);
  feeder.join();
  ASSERT_TRUE(filled) << "set-up failed, not the program: the line had not filled within "
                      << std::chrono::seconds(kFillBound).count() << " s";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Error Writing to file"});
  ASSERT_TRUE(all) << blockStatuses.size() << " of " << kBlocks << " blocks";
  EXPECT_EQ(blockStatuses, test::BlockNumberTexts(0, kBlocks));
}

// However the bytes come, the reader wakes when a block's last byte has arrived: no wait
// of it sleeps past its bytes. The bound is far above a paint on the scripted shell and the
// scheduler's delays, and far below a reader that sleeps in pauses of its own.
TEST_F(SerialReceiveLoopTest, EachBlockIsPaintedAsSoonAsItsLastByteHasComeWhateverTheSendersRhythm) {
  constexpr auto kBound = 25ms;
  constexpr int kFast = 115200;
  using Rhythm = boxsim::RhythmSpec;
  const Rhythm continuous;
  const Rhythm burstEverySecond{Rhythm::Kind::kBursts, 1000ms, 1000};
  const Rhythm singleBytes{Rhythm::Kind::kSingle, 150ms, 0};
  // Each block but its last bytes at once, then those one by one after long pauses.
  std::vector<test::PacedSender::Piece> trickle;
  for (int i = 0; i < 4; ++i) {
    const std::string block = test::NumberedBlocks(i, 1);
    trickle.push_back({block.substr(0, serial::kBlockSize - 3), kFast, continuous});
    trickle.push_back({block.substr(serial::kBlockSize - 3), kFast, singleBytes});
  }
  struct Case {
    const char* what;
    std::vector<test::PacedSender::Piece> pieces;
  };
  // The program's pace is not the sender's: the reader must not count on it.
  StartOn(4800);
  ConnectAndTakeG();
  for (const Case& c : {
           // 1000 bytes once a second at 115200 baud, as a multiplexer hands them on.
           Case{"a burst once a second", {{test::NumberedBlocks(0, 10), kFast, burstEverySecond}}},
           Case{"single bytes", trickle},
       }) {
    SCOPED_TRACE(c.what);
    blockStatuses.clear();
    shell.repaintTimes.clear();
    std::size_t bytes = 0;
    for (const auto& piece : c.pieces) bytes += piece.bytes.size();
    const std::size_t blocks = bytes / serial::kBlockSize;
    test::PacedSender sender(*box, c.pieces);
    ASSERT_TRUE(RunUntilBlocks(blocks, 10s)) << blockStatuses.size() << " of " << blocks << " blocks";
    ASSERT_EQ(blockStatuses, test::BlockNumberTexts(0, static_cast<int>(blocks)));
    ASSERT_EQ(shell.repaintTimes.size(), blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
      const auto lastByte = sender.SentBy((i + 1) * serial::kBlockSize);
      ASSERT_TRUE(lastByte.has_value());
      EXPECT_LT(shell.repaintTimes[i] - *lastByte, kBound)
          << "block " << i << " painted "
          << std::chrono::duration<double, std::milli>(shell.repaintTimes[i] - *lastByte).count()
          << " ms after its last byte";
    }
  }
}

}  // namespace
