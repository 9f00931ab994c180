#include "serial/box_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "serial/reader_thread.h"
#include "serial_frame_fixture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SerialBoxCommandTest : public test::SerialFrameTest {
 protected:
  // SendBoxCommand with acknowledgement, the box answering `reply` once it has the bytes.
  int SendAnswered(const std::string& data, const std::string& reply) {
    std::thread answer([&] {
      if (box->Receive(data.size(), 2s) == data && !reply.empty()) box->Send(reply);
    });
    const int result =
        frame->SendBoxCommand(reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<int>(data.size()), true);
    answer.join();
    return result;
  }
};

TEST_F(SerialBoxCommandTest, TheToolbarCommandsPutExactlyTheirSentenceOnTheWireAndRepaint) {
  StartOn();
  ConnectAndTakeG();
  for (const auto& [command, sentence] :
       {std::pair{res::kCmdBoxNextPage, "$PQRVC,N"}, std::pair{res::kCmdBoxSetDisplay, "$PQRVC,S"}}) {
    const int repaints = shell.repaints;
    shell.SendCommand(command);
    EXPECT_EQ(box->Receive(100, 300ms), sentence);
    EXPECT_EQ(shell.repaints, repaints + 1);
    EXPECT_TRUE(frame->m_bRedrawBackground);
  }
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(SerialBoxCommandTest, WhileDisconnectedTheSendersDoNothing) {
  StartOn();
  ConnectAndTakeG();
  Connect();  // disconnects
  shell.messages.clear();
  const int repaints = shell.repaints;
  shell.SendCommand(res::kCmdBoxNextPage);
  shell.SendCommand(res::kCmdBoxSetDisplay);
  frame->SendBoxCommandG();
  EXPECT_EQ(shell.repaints, repaints);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(box->Receive(100, 200ms), "");
}

TEST_F(SerialBoxCommandTest, AFailedWriteShowsItsErrorCodeAndStillRepaints) {
  StartOn();
  ConnectAndTakeG();
  box->HangUp();
  const int repaints = shell.repaints;
  shell.SendCommand(res::kCmdBoxSetDisplay);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Unable to write to serial port: code =5"});
  EXPECT_EQ(shell.messages[0].caption, "Error");
  EXPECT_EQ(shell.repaints, repaints + 1);
}

TEST_F(SerialBoxCommandTest, TheReplyOfAnAcknowledgedWriteDecides) {
  StartOn();
  ConnectAndTakeG();
  const std::string record = ":10010000214601360121470136007EFE09D2190140\r\n";
  struct Case {
    const char* what;
    std::string reply;
    int result;
  };
  for (const Case& c : {Case{"two hashes", "##\x01\x02\x03\x04", 0}, Case{"bytes 3 to 6 echoed", "0100zz", 0},
                        Case{"bytes 0 to 3 echoed", ":100zz", 1}, Case{"one hash", "#x0100", 1},
                        Case{"zero bytes", std::string(6, '\0'), 1}}) {
    EXPECT_EQ(SendAnswered(record, c.reply), c.result) << c.what;
  }
}

// The loader's write tells a wrong reply from none and from a failed write, which the
// integer result gives alike as 1.
TEST_F(SerialBoxCommandTest, WriteToBoxSaysHowTheWriteEnded) {
  StartOn();
  ConnectAndTakeG();
  using Outcome = serial::BoxWrite::Outcome;
  const std::string record = ":10010000214601360121470136007EFE09D2190140\r\n";
  for (const auto& [reply, outcome] :
       {std::pair{std::string("0100zz"), Outcome::Done}, std::pair{std::string(":100zz"), Outcome::WrongReply},
        std::pair{std::string("##o"), Outcome::NoReply}}) {
    const serial::ReaderThread::Pause pause = frame->m_hReadThread->HoldOff();
    std::thread answer([&] {
      if (box->Receive(record.size(), 2s) == record) box->Send(reply);
    });
    const serial::BoxWrite written = serial::WriteToBox(
        *frame->m_hPort, {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()}, true);
    answer.join();
    EXPECT_EQ(written.outcome, outcome) << reply;
    EXPECT_EQ(written.ok(), outcome == Outcome::Done) << reply;
  }
}

TEST_F(SerialBoxCommandTest, BytesQueuedBeforeTheWriteAreNotTakenForTheReply) {
  StartOn();
  ConnectAndTakeG();
  const std::string sentence = "$SDDBT,12,f,3.6,M,2.0,F*00\r\n";
  {
    // Held off until the sentence is on the line, so that it surely came before the write;
    // then the reader may take it or leave it.
    const serial::ReaderThread::Pause pause = frame->m_hReadThread->HoldOff();
    ASSERT_TRUE(box->Send(sentence));
    ASSERT_TRUE(LineHolds(static_cast<int>(sentence.size()))) << "set-up: the sentence never reached the line";
  }
  std::this_thread::sleep_for(50ms);  // the reader's chance to take it
  EXPECT_EQ(SendAnswered("*0000\n\r", "##ok.."), 0);
}

// Whatever is left queued (here with the reader held off, so that it takes none), however
// few bytes: one stray byte alone would shift the reply.
TEST_F(SerialBoxCommandTest, EveryByteQueuedBeforeTheWriteIsEmptiedAway) {
  StartOn();
  ConnectAndTakeG();
  for (const std::string& stray : {std::string("\n"), std::string("*\r\n$SDD"), std::string(13, 'x')}) {
    const serial::ReaderThread::Pause pause = frame->m_hReadThread->HoldOff();
    ASSERT_TRUE(box->Send(stray));
    ASSERT_TRUE(LineHolds(static_cast<int>(stray.size()))) << "set-up: the stray bytes never reached the line";
    ASSERT_EQ(frame->m_hPort->QueuedIn(), static_cast<int>(stray.size()));
    EXPECT_EQ(SendAnswered("*0000\n\r", "##ok.."), 0) << stray.size() << " bytes";
  }
}

TEST_F(SerialBoxCommandTest, ABoxThatNeverAnswersOrAnswersShortFailsWithinTheBound) {
  StartOn();
  ConnectAndTakeG();
  for (const std::string& reply : {std::string(), std::string("##o")}) {
    const auto start = Clock::now();
    EXPECT_EQ(SendAnswered("$PQRVC,P", reply), 1);
    // 2 s and 10 ms for each of the 8 bytes written and the 6 of the reply.
    EXPECT_LT(Clock::now() - start, 4s);
  }
}

// The reader takes every byte that comes; the reply of an acknowledged write is the
// writer's all the same, whatever the reader was doing, and the blocks stay whole.
TEST_F(SerialBoxCommandTest, TheReplyIsTheWritersWhileTheReaderRuns) {
  StartOn();
  ConnectAndTakeG();
  const std::string blocks = test::NumberedBlocks(0, 3);
  struct Case {
    const char* what;
    std::size_t sentBefore;  // bytes of the stream sent before the exchange
    std::size_t blocksDone;  // blocks painted before the exchange
  };
  for (const Case& c :
       {Case{"waiting for the last byte of a block", 279, 0},
        Case{"waiting for the UI thread to take a block", 280 + 279, 0}, Case{"waiting for the next block", 280, 1}}) {
    SCOPED_TRACE(c.what);
    Connect();  // disconnects
    Connect();
    ASSERT_EQ(box->Receive(8, 2s), "$PQRVC,G");
    blockStatuses.clear();
    ASSERT_TRUE(box->Send(blocks.substr(0, c.sentBefore)));
    // Run, the UI thread would take a block handed over: it runs only when one is due.
    if (c.blocksDone > 0) {
      ASSERT_TRUE(RunUntilBlocks(c.blocksDone));
    }
    std::this_thread::sleep_for(100ms);  // the reader has taken what came and waits
    EXPECT_EQ(SendAnswered("*0000\n\r", "##ok.."), 0);
    ASSERT_TRUE(box->Send(blocks.substr(c.sentBefore)));
    ASSERT_TRUE(RunUntilBlocks(3));
    EXPECT_EQ(blockStatuses, test::BlockNumberTexts(0, 3));
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>(3, " port failed initalized"));
}

TEST_F(SerialBoxCommandTest, AnUnacknowledgedWriteReadsNothing) {
  StartOn();
  ConnectAndTakeG();
  // The reader, which takes whatever comes, is kept off the line to show what is left.
  const serial::ReaderThread::Pause pause = frame->m_hReadThread->HoldOff();
  ASSERT_TRUE(box->Send("##0000"));
  ASSERT_TRUE(LineHolds(6)) << "set-up: the reply never reached the line";
  const std::uint8_t data[] = {'$', 'P', 'Q', 'R', 'V', 'C', ',', 'N'};
  EXPECT_EQ(frame->SendBoxCommand(data, 8, false), 0);
  EXPECT_EQ(frame->m_hPort->QueuedIn(), 6);
  EXPECT_EQ(box->Receive(8, 1s), "$PQRVC,N");
}

TEST_F(SerialBoxCommandTest, WithoutAPortEveryWriteFails) {
  StartOn();
  const std::uint8_t data[] = {'Y', 'Y', 0, 0};
  EXPECT_EQ(frame->SendBoxCommand(data, 4, false), EBADF);
  EXPECT_EQ(frame->SendBoxCommand(data, 4, true), EBADF);
}

// The reply to a write sent without awaiting one is taken off the line with the sentences
// before it, however it comes; the next acknowledged write then gets its own reply.
TEST_F(SerialBoxCommandTest, AHashReplyToAnUnawaitedWriteIsTakenWithWhatCameBeforeIt) {
  StartOn();
  ConnectAndTakeG();
  const serial::ReaderThread::Pause pause = frame->m_hReadThread->HoldOff();
  const struct {
    const char* name;
    std::vector<std::string> pieces;  // sent 30 ms apart
    bool taken;
  } cases[] = {
      {"all there already", {"$SDDBT,12.5,f,3.8,M,2.1,F*3A\r\n##OK\r\n"}, true},
      {"in pieces", {"$SDMTW,1", "8.2,C*0B\r\n#", "#O", "K\r\n"}, true},
      {"a single # is no reply", {"$SDMTW,18.2,C*0B\r\n#O", "K\r\n"}, false},
      {"cut short", {"##OK"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread box_side([&] {
      for (const std::string& piece : c.pieces) {
        box->Send(piece);
        std::this_thread::sleep_for(30ms);
      }
    });
    const auto start = Clock::now();
    EXPECT_EQ(serial::TakeHashReply(*frame->m_hPort, 5), c.taken);
    box_side.join();
    // 2 s and 10 ms for each of the 5 bytes written and the 6 of the reply.
    EXPECT_LT(Clock::now() - start, c.taken ? 1s : 3s);
    if (c.taken) {
      EXPECT_EQ(frame->m_hPort->QueuedIn(), 0);
    } else {
      EXPECT_GE(Clock::now() - start, 2s) << "it waited its whole bound";
    }
  }
  EXPECT_EQ(SendAnswered("*0000\n\r", "##ok.."), 0);
}

}  // namespace
