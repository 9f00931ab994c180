// kelvane-boxsim at 57600 baud: the chip's on-chip debugger, its flash controller and its
// program memory, spoken to as the debugger link does.
#include <gtest/gtest.h>

#include <thread>

#include "boxsim_wire.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using test::BoxWire;
using test::Bytes;

constexpr int kDebugRate = 57600;

// A program memory whose bytes differ from their neighbours.
std::string PatternImage() {
  std::string image(65536, '\0');
  // Each byte is 7 more than the one before, modulo 256: 0x03, 0x0A, 0x11 and so on. A block read
  // from a slightly wrong address therefore cannot match.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return image;
}

std::string ReadBlock(int address) {
  // The command byte is followed by the address and then the count, both high byte first: 0x1230
  // gives 0B 12 30 00 10, a read of 16 bytes.
  return Bytes({0x0B, address >> 8, address & 0xFF, 0x00, 0x10});
}

const std::string kSync = Bytes({0x80});
// Command 04 writes the debug control byte and 05 reads it back; bit 0x80 is debug mode.
const std::string kEnterDebug = Bytes({0x04, 0x80});
// Three one-byte writes to the same flash register, which unlock programming only in this order.
const std::string kUnlock[] = {Bytes({0x08, 0x0F, 0xF8, 0x01, 0x00}), Bytes({0x08, 0x0F, 0xF8, 0x01, 0x73}),
                               Bytes({0x08, 0x0F, 0xF8, 0x01, 0x8C})};
const std::string kMassErase = Bytes({0x08, 0x0F, 0xF8, 0x01, 0x63});
// A one-byte read of the register the keys are written to. The reply follows the four echoed
// bytes, so the status is the last of five: 00 when locked and idle, 03 when unlocked, and not 00
// during an erase.
const std::string kReadStatus = Bytes({0x09, 0x0F, 0xF8, 0x01});

class BoxsimOcdTest : public ::testing::Test {
 protected:
  // The box with its memory in the file "flash.bin" (holding `image` unless empty), its
  // line switched to the debugger's rate and its break's 0x00 read.
  void Start(std::vector<std::string> options, const std::string& image = PatternImage()) {
    ASSERT_NO_FATAL_FAILURE(StartStreaming(std::move(options), image));
    ASSERT_TRUE(wire->SwitchToBreak(kDebugRate).has_value());
  }
  // The same box with its line at 4800 baud, streaming.
  void StartStreaming(std::vector<std::string> options, const std::string& image = PatternImage()) {
    if (!image.empty()) test::WriteFile(imagePath(), image);
    options.insert(options.end(), {"--flash-image", imagePath(), "--log", dir.File("received.bin"), "--event-log",
                                   dir.File("events.log")});
    box = std::make_unique<test::BoxsimProcess>(test::kBoxsimProgram, options, dir.path());
    ASSERT_TRUE(box->started());
    wire = std::make_unique<BoxWire>(box->devicePath(), 4800);
    ASSERT_TRUE(wire->open());
  }
  // The exchanges of a debug entry, each checked.
  void EnterDebug() {
    ASSERT_EQ(wire->Exchange(kSync, 1), kSync);
    ASSERT_EQ(wire->Exchange(kEnterDebug, 2), kEnterDebug);
  }
  void Unlock() {
    for (const std::string& command : kUnlock) ASSERT_EQ(wire->Exchange(command, 5), command);
  }
  // The data bytes of the 16-byte block at `address`.
  std::string Block(int address) { return wire->Exchange(ReadBlock(address), 21).substr(5); }
  std::string imagePath() const { return dir.File("flash.bin"); }

  // Declared first so that it is destroyed last, after the line and the process that use its
  // files.
  test::TempDir dir;
  std::unique_ptr<test::BoxsimProcess> box;
  std::unique_ptr<BoxWire> wire;
};

TEST_F(BoxsimOcdTest, EachCommandEchoesEveryByteBeforeItsReply) {
  Start({"--unpaced"});
  const std::string image = PatternImage();
  struct Exchange {
    std::string written;
    std::string reply;  // after the echo
  };
  const Exchange exchanges[] = {
      {kSync, ""},
      {Bytes({0x05}), Bytes({0x00})},
      {kEnterDebug, ""},
      {Bytes({0x05}), Bytes({0x80})},
      {Bytes({0x04, 0x81}), ""},
      {Bytes({0x05}), Bytes({0x80})},  // the reset bit clears itself
      {Bytes({0x00}), Bytes({0x01, 0x02})},
      {Bytes({0x08, 0x0F, 0xF8, 0x04, 0x00, 0x00, 0x48, 0x00}), ""},
      {Bytes({0x09, 0x0F, 0xF9, 0x03}), Bytes({0x00, 0x48, 0x00})},
      {Bytes({0x08, 0x01, 0x20, 0x02, 0xAA, 0x55}), ""},
      {Bytes({0x09, 0x01, 0x20, 0x02}), Bytes({0xAA, 0x55})},
      {kReadStatus, Bytes({0x00})},
      {ReadBlock(0x1230), image.substr(0x1230, 16)},
      {Bytes({0x0E}), Bytes({0x56, 0x87})},
      {Bytes({0x04, 0x00}), ""},
      {ReadBlock(0x0000), std::string(16, '\xFF')},  // out of debug mode memory reads 0xFF
  };
  std::string sent;
  for (std::size_t i = 0; i < std::size(exchanges); ++i) {
    const Exchange& e = exchanges[i];
    const std::string expected = e.written + e.reply;
    EXPECT_EQ(wire->Exchange(e.written, expected.size()), expected) << i;
    sent += e.written;
  }
  EXPECT_EQ(wire->ReadFor(100ms), "");
  EXPECT_EQ(test::ReadLog(dir.File("received.bin"), sent.size()), sent);
}

TEST_F(BoxsimOcdTest, ProgrammingNeedsTheUnlockAndOnlyClearsBits) {
  Start({"--unpaced"});
  EnterDebug();
  // The count's high byte is fixed at zero, which is enough for the few bytes programmed here. The
  // command has no reply beyond its echo, even when the flash is locked, so only reading the block
  // back shows whether it took effect.
  const auto program = [&](int address, std::initializer_list<int> data) {
    std::string command = Bytes({0x0A, address >> 8, address & 0xFF, 0x00, static_cast<int>(data.size())});
    for (const int d : data) command += static_cast<char>(d);
    ASSERT_EQ(wire->Exchange(command, command.size()), command);
  };
  const std::string before = Block(0x0100);
  program(0x0100, {0x00, 0x00});
  EXPECT_EQ(Block(0x0100), before) << "locked";
  for (const std::string& command : {kUnlock[1], kUnlock[0], kUnlock[2]}) wire->Exchange(command, 5);
  program(0x0100, {0x00, 0x00});
  EXPECT_EQ(Block(0x0100), before) << "the keys out of order leave it locked";

  Unlock();
  EXPECT_EQ(wire->Exchange(kReadStatus, 5).back(), '\x03');
  // The pattern at 0x0100 starts 03 0A 11. ANDed with F0 0F FF it becomes 00 0A 11: the first byte
  // loses bits, the other two stay as they were.
  program(0x0100, {0xF0, 0x0F, 0xFF});
  std::string expected = before;
  expected[0] = static_cast<char>(before[0] & 0xF0);
  expected[1] = static_cast<char>(before[1] & 0x0F);
  EXPECT_EQ(Block(0x0100), expected);
  program(0x0100, {0xFF, 0xFF});
  EXPECT_EQ(Block(0x0100), expected) << "programming sets no bit";

  ASSERT_TRUE(box->Stop());
  std::string image = PatternImage();
  image.replace(0x0100, 16, expected);
  EXPECT_EQ(test::ReadFile(imagePath()), image);
}

TEST_F(BoxsimOcdTest, AMassEraseReadsBusyThenLeavesAllBytesErasedAndTheFlashLocked) {
  // Long enough that a loaded machine cannot put the first status read off past the erase.
  Start({"--unpaced", "--erase-ms", "1500"});
  EnterDebug();
  Unlock();
  ASSERT_EQ(wire->Exchange(kMassErase, 5), kMassErase);
  EXPECT_NE(wire->Exchange(kReadStatus, 5).back(), '\x00');
  std::this_thread::sleep_for(1600ms);
  EXPECT_EQ(wire->Exchange(kReadStatus, 5).back(), '\x00');
  EXPECT_EQ(Block(0xFFF0), std::string(16, '\xFF'));
  EXPECT_EQ(wire->Exchange(Bytes({0x0E}), 3), Bytes({0x0E, 0xFF, 0xFF}));

  // Locked again: a program write is lost until the next unlock.
  const std::string write = Bytes({0x0A, 0x00, 0x00, 0x00, 0x01, 0x12});
  wire->Exchange(write, write.size());
  EXPECT_EQ(Block(0x0000), std::string(16, '\xFF'));
  Unlock();
  wire->Exchange(write, write.size());
  EXPECT_EQ(Block(0x0000), "\x12" + std::string(15, '\xFF'));

  ASSERT_TRUE(box->Stop());
  EXPECT_EQ(test::ReadFile(imagePath()), "\x12" + std::string(65535, '\xFF'));
}

TEST_F(BoxsimOcdTest, TheCrcCoversTheFlashSizeAndReadsBeyondItGiveErasedBytes) {
  std::string image(65536, '\0');
  // "123456789" is the customary check input for CRCs. With the flash size set to 9, the checksum
  // covers exactly these bytes and none of the zeros behind them.
  image.replace(0, 9, "123456789");
  Start({"--unpaced", "--flash-size", "9"}, image);
  EnterDebug();
  EXPECT_EQ(wire->Exchange(Bytes({0x0E}), 3), Bytes({0x0E, 0x90, 0x6E}));
  // Nine bytes of flash and seven from beyond it make up the block of 16; those seven read 0xFF
  // although the file holds zeros there.
  EXPECT_EQ(Block(0x0000), "123456789" + std::string(7, '\xFF'));
  ASSERT_TRUE(box->Stop());
  EXPECT_EQ(test::ReadFile(imagePath()), image) << "what lies beyond the flash is kept";
}

TEST_F(BoxsimOcdTest, WithNoImageFileTheMemoryStartsErasedAndIsWrittenAtTheEndOnEitherSignal) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // The previous pass left an image file when its box ended, so it has to go before the next box
    // can start without one.
    std::filesystem::remove(imagePath());
    Start({"--unpaced"}, "");
    EnterDebug();
    EXPECT_EQ(Block(0x8000), std::string(16, '\xFF'));
    // The signal is sent directly instead of through Stop, so that each one is tried and the exit
    // status can be checked.
    ASSERT_TRUE(box->process().Signal(signal));
    const std::optional<int> status = box->process().Wait(10s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(test::ReadFile(imagePath()), std::string(65536, '\xFF'));
  }
}

TEST_F(BoxsimOcdTest, RefusesAnImageFileOfTheWrongSizeAndLeavesItAlone) {
  test::WriteFile(imagePath(), "short");
  // Start asserts that the box came up, so a box that has to refuse is launched on its own.
  test::BoxsimProcess refused(test::kBoxsimProgram, {"--flash-image", imagePath()}, dir.path());
  EXPECT_FALSE(refused.started());
  const std::optional<int> status = refused.process().Wait(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(test::ReadFile(imagePath()), "short");
}

TEST_F(BoxsimOcdTest, PacesItsAnswersAtTheLinesByteRate) {
  Start({});
  EnterDebug();
  constexpr int kBlocks = 40;
  const auto start = std::chrono::steady_clock::now();
  for (int block = 0; block < kBlocks; ++block) ASSERT_EQ(Block(block * 16).size(), 16u);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A block's answer is 5 echoed bytes and 16 of data. Forty of them are 840 bytes, which at ten
  // bits a byte and 57600 baud take about 146 ms; the factor 0.9 lowers the bound to about 131 ms.
  // There is no upper bound, so a slow machine does not fail the test.
  EXPECT_GE(seconds, kBlocks * 21 / (kDebugRate / 10.0) * 0.9);
}

TEST_F(BoxsimOcdTest, BackAtTheNormalRateItStreamsItsSentencesAgain) {
  Start({"--unpaced"});
  EnterDebug();
  ASSERT_EQ(wire->Exchange(Bytes({0x04, 0x00}), 2), Bytes({0x04, 0x00}));
  ASSERT_TRUE(wire->SetRate(19200));
  const std::string text = wire->ReadFor(500ms);
  EXPECT_NE(text.find("$PQRVS,"), std::string::npos) << text;
  ASSERT_TRUE(wire->SwitchToBreak(kDebugRate).has_value()) << "a new break";
  EXPECT_EQ(wire->Exchange(kSync, 1), kSync) << "a new session";
}

// The program sets the debugger's rate and writes its first command straight away, while
// the box is still streaming at the line's old rate: the command is answered all the same.
TEST_F(BoxsimOcdTest, AnswersACommandWrittenTheMomentTheLineCameToTheDebuggersRate) {
  struct Case {
    std::vector<std::string> options;
    std::string command;
    std::string answer;  // the echo and the reply
  };
  const Case cases[] = {
      {{}, kSync, kSync},
      {{"--unpaced"}, kSync, kSync},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.command) + (c.options.empty() ? " paced" : " unpaced"));
    StartStreaming(c.options);
    ASSERT_NE(wire->ReadFor(100ms).find('$'), std::string::npos) << "streaming";
    ASSERT_TRUE(wire->SwitchRate(kDebugRate));
    ASSERT_TRUE(wire->Write(c.command));
    // The last of the box's sentence may come first; the answer ends what arrives.
    const std::string text = wire->ReadFor(300ms);
    EXPECT_TRUE(text.ends_with(c.answer)) << testing::PrintToString(text);
    ASSERT_TRUE(box->Stop());
  }
}

// CONNECT's G sentence, read by the box only once the line has changed to the debugger's
// rate, was sent at the old rate: the box takes it as a command, and the debugger's
// exchanges start at the sync after it.
TEST_F(BoxsimOcdTest, BytesBeforeTheSyncWereSentAtTheOldRate) {
  StartStreaming({"--unpaced", "--ocd-short-at", "2"});
  ASSERT_NE(wire->ReadFor(100ms).find('$'), std::string::npos) << "streaming at 4800 baud";
  ASSERT_TRUE(wire->SwitchRate(kDebugRate));
  ASSERT_TRUE(wire->Write("$PQRVC,G"));
  const std::optional<std::string> before = wire->SwitchToBreak(kDebugRate);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->find("PQRVC"), std::string::npos) << "no echo of the G sentence";
  EXPECT_EQ(wire->Exchange(kSync, 1), kSync);
  EXPECT_EQ(wire->Exchange(Bytes({0x05}), 2, 150ms), Bytes({0x05})) << "the second exchange from the sync";
  ASSERT_TRUE(box->Stop());
  const std::string events = test::ReadFile(dir.File("events.log"));
  EXPECT_NE(events.find("line at 57600 baud\ncommand G at 4800 baud\nexchange 2 answered one byte short: 05\n"),
            std::string::npos)
      << events;
}

// Each fault: the exchange where it shows, and what comes back there.
TEST_F(BoxsimOcdTest, FaultOptionsSpoilTheirExchangeOnly) {
  const std::string image = PatternImage();
  struct Fault {
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> exchanges;  // written, read back in full
  };
  std::string corrupt = image.substr(0x0010, 16);
  corrupt[4] = static_cast<char>(~corrupt[4]);
  const Fault faults[] = {
      {{"--ocd-silent"}, {{kSync, ""}, {Bytes({0x05}), ""}}},
      {{"--ocd-short-at", "3"},
       {{kSync, kSync},
        {kEnterDebug, kEnterDebug},
        {Bytes({0x05}), Bytes({0x05})},
        {Bytes({0x05}), Bytes({0x05, 0x80})}}},
      {{"--ocd-short-at", "1"}, {{kSync, ""}, {Bytes({0x00}), Bytes({0x00, 0x01, 0x02})}}},
      {{"--ocd-bad-status"},
       {{kSync, kSync},
        {kEnterDebug, kEnterDebug},
        {Bytes({0x05}), Bytes({0xFA, 0x00})},
        {Bytes({0x05}), Bytes({0x05, 0x80})}}},
      {{"--ocd-corrupt-read", "14"},
       {{kSync, kSync},
        {kEnterDebug, kEnterDebug},
        {ReadBlock(0x0010), ReadBlock(0x0010) + corrupt},
        {ReadBlock(0x0020), ReadBlock(0x0020) + image.substr(0x0020, 16)},
        {Bytes({0x0E}), Bytes({0x0E, 0x56, 0x87})}}},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.options[0]);
    std::vector<std::string> options = fault.options;
    options.push_back("--unpaced");
    Start(options);
    for (const auto& [written, readBack] : fault.exchanges) {
      // A short answer shows as a read that is still short after the link's time-out.
      EXPECT_EQ(wire->Exchange(written, readBack.size() + 1, 150ms), readBack);
    }
    ASSERT_TRUE(box->Stop());
    EXPECT_EQ(test::ReadFile(imagePath()), image) << "the memory is unchanged";
  }
}

TEST_F(BoxsimOcdTest, AnEndlessEraseStaysBusy) {
  Start({"--unpaced", "--ocd-endless-erase", "--erase-ms", "10"});
  EnterDebug();
  Unlock();
  wire->Exchange(kMassErase, 5);
  // Thirty times the configured erase time, so a status that is still busy cannot come from an
  // ordinary erase.
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(wire->Exchange(kReadStatus, 5).back(), '\x00');
}

}  // namespace
