// CONNECT and disconnect over and over while the box streams at 19200 baud, with page
// changes and paints in between; built under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "serial_frame_fixture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kSentenceLength = 40;
constexpr int kSentencesPerBlock = static_cast<int>(serial::kBlockSize) / kSentenceLength;

// "$PQRVS,<six-digit number>," padded to 40 bytes: the status text of every block is the
// number of the first sentence that starts in it, so that the numbers of two blocks read
// one after the other differ by exactly 7 unless a block was lost or torn.
std::string NumberedSentence(int number) {
  char text[kSentenceLength + 1];
  std::snprintf(text, sizeof text, "$PQRVS,%06d,", number);
  std::string sentence = text;
  sentence.resize(kSentenceLength - 2, '0');
  return sentence + "\r\n";
}

class SerialStressTest : public test::SerialFrameTest {
 protected:
  // The box: numbered sentences at the byte rate of 19200 baud, from its own thread.
  void StartStreaming() {
    streamer_ = std::thread([this] {
      const auto start = Clock::now();
      std::string pending;
      long long sent = 0;
      for (int number = 0; !stop_; ++number) {
        pending += NumberedSentence(number);
        const auto due = start + std::chrono::microseconds((sent + kSentenceLength) * 10'000'000LL / 19200);
        std::this_thread::sleep_until(due);
        box->Send(pending);  // while nobody listens the bytes are lost, as on a real line
        sent += kSentenceLength;
        pending.clear();
      }
    });
  }
  void StopStreaming() {
    stop_ = true;
    if (streamer_.joinable()) streamer_.join();
  }
  ~SerialStressTest() override { StopStreaming(); }

 private:
  std::atomic<bool> stop_{false};
  std::thread streamer_;
};

TEST_F(SerialStressTest, ConnectAndDisconnectWhileTheBoxStreamsLosesAndTearsNoBlock) {
  CMainFrame& f = StartOn(19200);
  StartStreaming();
  std::mt19937 random(20240611);
  const unsigned pages[] = {res::kCmdPageXdr0to8, res::kCmdPageXdr9to15, res::kCmdPageMtwDbt, res::kCmdPageVlwVhw,
                            res::kCmdPageGpgll};
  std::vector<std::size_t> connectionStarts;
  for (int cycle = 0; cycle < 24; ++cycle) {
    shell.messages.clear();
    connectionStarts.push_back(blockStatuses.size());
    Connect();
    ASSERT_TRUE(f.m_bConnected) << cycle;
    const std::size_t blocks = random() % 4;
    for (std::size_t i = 0; i < blocks; ++i) {
      ASSERT_TRUE(RunUntilBlocks(blockStatuses.size() + 1, 3s)) << "cycle " << cycle;
      shell.SendCommand(pages[random() % 5]);
      shell.SystemPaint();
    }
    // Now and then a block is left handed over but not taken when the line closes.
    if (random() % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
    Connect();
    ASSERT_FALSE(f.m_bConnected);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{" port failed initalized"});
    shell.RunPosted();  // what was handed over before the close does nothing
  }
  // Closed while connected and streaming.
  Connect();
  ASSERT_TRUE(RunUntilBlocks(blockStatuses.size() + 2));
  Close();
  shell.RunPosted();
  connectionStarts.push_back(blockStatuses.size());

  int checked = 0;
  for (std::size_t c = 0; c + 1 < connectionStarts.size(); ++c) {
    for (std::size_t i = connectionStarts[c]; i < connectionStarts[c + 1]; ++i) {
      ASSERT_EQ(blockStatuses[i].size(), 6u) << "block " << i << ": " << blockStatuses[i];
      if (i == connectionStarts[c]) continue;
      EXPECT_EQ(std::stoi(blockStatuses[i]) - std::stoi(blockStatuses[i - 1]), kSentencesPerBlock) << "block " << i;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
