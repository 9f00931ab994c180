/*
 * Checks how received bytes turn into the box status and the page's cells, first by handing single
 * blocks to the status parser, then by sending bytes through the fixture's box to a connected
 * frame. The connected tests start the frame, connect, send, and run the shell until the expected
 * number of blocks has been decoded, with blockStatuses keeping the status after each. Block
 * borders follow from the byte count alone, so a part of a block must be completed before the next
 * one is sent.
 */
#include <gtest/gtest.h>

#include <random>

#include "serial/box_status.h"
#include "serial_frame_fixture.h"

namespace {

using test::Block;
using test::Sentence;
using namespace std::chrono_literals;

TEST(SerialBoxStatusTest, TakesTheTextUpToTheCommaOfTheStatusSentence) {
  // Its 37 characters can be cut to 34 or 35, which 246 or 245 spaces fill up to 280: a sentence
  // starting at index 245 is taken, one at 246 is not.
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
    // A text set beforehand tells two outcomes apart: a block without a usable status empties it,
    // while a sentence too near the end leaves it alone.
    std::string text = "OLD";
    serial::UpdateBoxStatus(c.block, text);
    EXPECT_EQ(text, c.expected) << c.what;
  }
}

class SerialReceiveLoopTest : public test::SerialFrameTest {};

TEST_F(SerialReceiveLoopTest, EachFullBlockIsDecodedAndPaintedOnceAndNoSoonerThanItsLastByte) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  const std::string block = Block(Sentence("PQRVS,ONE,OK,19200,0000000001"));
  ASSERT_TRUE(box->Send(block.substr(0, 279)));
  // The condition is never true, so the shell runs for the whole 300 ms, time enough for a block
  // decoded too early to show.
  shell.RunUntil([] { return false; }, 300ms);
  EXPECT_TRUE(blockStatuses.empty());

  // One write carries the missing byte and a whole second block, so the reader must split them at
  // byte 280.
  ASSERT_TRUE(box->Send(block.substr(279) + Block(Sentence("PQRVS,TWO,OK,19200,0000000002"))));
  ASSERT_TRUE(RunUntilBlocks(2));
  EXPECT_EQ(blockStatuses, (std::vector<std::string>{"ONE", "TWO"}));
  // Only the cells were painted: the next paint draws the background again.
  EXPECT_TRUE(f.m_bRedrawBackground);
}

TEST_F(SerialReceiveLoopTest, AZeroByteEndsTheBlockText) {
  CMainFrame& f = StartOn();
  f.m_strBoxStatus = "OLD";
  ConnectAndTakeG();
  std::string block = Block("$IIXDR,C,19.5,C,AIRTMP0*00 " + std::string(1, '\0') + Sentence("PQRVS,AFTER,OK,1,1"));
  ASSERT_TRUE(box->Send(block));
  ASSERT_TRUE(RunUntilBlocks(1));
  // Neither the sentence before the zero (too close to the text's end) nor the status
  // after it counts.
  EXPECT_EQ(blockStatuses, std::vector<std::string>{""});
  EXPECT_EQ(f.m_nGrid[0][0], 260);
}

TEST_F(SerialReceiveLoopTest, GarbageAndZeroBytesAreTakenBlockByBlockWithoutHarm) {
  CMainFrame& f = StartOn();
  ConnectAndTakeG();
  std::mt19937 random(7);
  // Three blocks of zeros, then three of random bytes from a fixed seed. Being whole blocks, they
  // leave the next one aligned, which FINE arriving intact confirms.
  std::string noise(serial::kBlockSize * 6, '\0');
  for (std::size_t i = serial::kBlockSize * 3; i < noise.size(); ++i) noise[i] = static_cast<char>(random());
  ASSERT_TRUE(box->Send(noise));
  ASSERT_TRUE(RunUntilBlocks(6));
  ASSERT_TRUE(box->Send(Block(Sentence("PQRVS,FINE,OK,19200,1"))));
  ASSERT_TRUE(RunUntilBlocks(7));
  EXPECT_EQ(blockStatuses.back(), "FINE");
  EXPECT_TRUE(f.m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(SerialReceiveLoopTest, AReaderStartedWhileTheFlashToolHoldsThePortEndsAtOnce) {
  CMainFrame& f = StartOn();
  // Must be set before connecting, because the reader looks at it only as it starts.
  f.m_bPortBusy = 1;
  ConnectAndTakeG();
  ASSERT_TRUE(ReaderEnds());
  ASSERT_TRUE(box->Send(Block(Sentence("PQRVS,IGNORED,OK,1,1"))));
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
  ASSERT_TRUE(box->Send(Block(Sentence("SDDBT,0032.8,f,0010.0,M,0005.4,F"))));
  ASSERT_TRUE(RunUntilBlocks(1));
  // The first 33 characters are the sentence up to its F, without what follows it.
  EXPECT_EQ(f.m_strCaptureValue[4].substr(0, 33), "$SDDBT,0032.8,f,0010.0,M,0005.4,F");
  EXPECT_EQ(f.m_nGrid[3][0], CMainFrame::GlyphCode("D") * 20);
}

}  // namespace
