// kelvane-boxsim as a program of its own, and the program connected to it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/posix/posix_serial.h"
#include "serial/boxsim_wire.h"
#include "serial_frame_fixture.h"
#include "support/boxsim_process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::SerialDevice;

// Null when the device cannot be opened or does not take the rate; in the second case the opened
// device is released again.
std::unique_ptr<SerialDevice> OpenLine(const std::string& path, int baudRate) {
  static platform::PosixSerialPorts ports;
  auto line = ports.Open(path);
  if (line && !line->Configure(baudRate)) line.reset();
  return line;
}

// Everything that arrives within `duration`.
std::string ReadFor(SerialDevice& line, Clock::duration duration) {
  std::string text;
  // One deadline for the whole loop, so that a steady stream cannot prolong it.
  const auto until = Clock::now() + duration;
  while (Clock::now() < until) {
    // No more than the terminal holds, so that a burst is taken as fast as it comes.
    line.WaitForInput(255, until);
    std::uint8_t buffer[4096];
    const long n = line.Read(buffer, sizeof buffer);
    // A read that brings nothing ends the loop early and gives what came so far, so a failed line
    // looks like a silent one to the caller.
    if (n <= 0) break;
    text.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
  }
  return text;
}

// The whole sentences of `text`, without their line ends.
std::vector<std::string> WholeSentences(const std::string& text) {
  // A reading may start and stop in mid-sentence: what stands before the first "$" is skipped and
  // a last sentence without its line end is dropped. "1*0A\r\n$A*41\r\n$B" gives just "$A*41".
  std::vector<std::string> sentences;
  std::size_t start = text.find('$');
  while (start != std::string::npos) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    sentences.push_back(text.substr(start, end - start));
    start = text.find('$', end);
  }
  return sentences;
}

// The XOR of the characters between "$" and "*" must equal the two hex digits that end the
// sentence. For "$A*41" the star is at 2, the size is 5 and the sum is 0x41, the code of "A".
bool ChecksumIsValid(const std::string& sentence) {
  const std::size_t star = sentence.find('*');
  if (sentence.empty() || sentence[0] != '$' || star == std::string::npos || star + 3 != sentence.size()) return false;
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
  return std::stoul(sentence.substr(star + 1), nullptr, 16) == sum;
}

// The status texts of the status sentences in `text`.
std::vector<std::string> StatusTexts(const std::string& text) {
  std::vector<std::string> texts;
  for (const std::string& s : WholeSentences(text)) {
    // The text runs from behind the seven characters of "$PQRVS," to the next comma and keeps its
    // trailing blank: "$PQRVS,PAGE 1 ,..." gives "PAGE 1 ".
    if (s.rfind("$PQRVS,", 0) == 0) texts.push_back(s.substr(7, s.find(',', 7) - 7));
  }
  return texts;
}

// True for a process that exits by itself with status 0 in time. One killed by a signal does not
// count, so a test that sends SIGTERM also shows that the signal was handled.
bool Ended(test::ChildProcess& process, std::chrono::milliseconds timeout) {
  const std::optional<int> status = process.Wait(timeout);
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The one child of the box: its second opener.
pid_t SecondOpenerPid(test::BoxsimProcess& box) {
  // The kernel lists the children of the process's main thread here. The first pid is taken, and 0
  // is returned when there is none.
  const std::string pid = std::to_string(box.process().pid());
  std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// GoogleTest makes a new fixture for each test, so each has its own folder and the fixed names
// "box" and "received.bin" do not clash.
class SerialBoxsimTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(SerialBoxsimTest, StreamsTheSevenSentencesAndItsStatusWithValidChecksums) {
  test::BoxsimProcess box(test::kBoxsimProgram, {"--link", dir.File("box")}, dir.path());
  ASSERT_TRUE(box.started());
  EXPECT_EQ(std::filesystem::read_symlink(dir.File("box")), box.devicePath());
  auto line = OpenLine(dir.File("box"), 19200);
  ASSERT_NE(line, nullptr);
  const std::string text = ReadFor(*line, 1500ms);
  const std::vector<std::string> sentences = WholeSentences(text);
  // 19200 baud carries at most 2880 bytes in 1.5 s, so this asks for more than 40 sentences out of
  // that; the checks below would prove little on an almost empty text.
  ASSERT_GT(sentences.size(), 40u);
  std::set<std::string> kinds;
  std::set<char> transducers;
  for (const std::string& s : sentences) {
    EXPECT_TRUE(ChecksumIsValid(s)) << s;
    kinds.insert(s.substr(0, 7));
    // The decoder takes the transducer's number from the character before "*".
    if (s.rfind("$IIXDR,", 0) == 0) transducers.insert(s[s.find('*') - 1]);
  }
  // Comparing whole sets fails on a kind that is missing as well as on one that is not expected.
  EXPECT_EQ(kinds, (std::set<std::string>{"$IIXDR,", "$SDMTW,", "$SDDBT,", "$SDVLW,", "$SDVHW,", "$GPRMC,", "$GPGLL,",
                                          "$PQRVS,"}));
  EXPECT_EQ(transducers.size(), 16u);
  // Every block of 280 bytes holds a status sentence far enough from its end to count.
  std::size_t previous = text.find("$PQRVS,");
  // The step moves previous up before it searches on, so each pass compares two neighbouring
  // status sentences.
  for (std::size_t at = text.find("$PQRVS,", previous + 1); at != std::string::npos;
       previous = at, at = text.find("$PQRVS,", at + 1)) {
    // With starts at most 245 bytes apart, a block cut anywhere has a status sentence starting at
    // offset 244 or earlier, which leaves at least 36 of its 280 bytes from that start.
    EXPECT_LT(at - previous, 246u);
  }
}

TEST_F(SerialBoxsimTest, SendsNoFasterThanTheRateTheProgramSetOnTheLine) {
  test::BoxsimProcess box(test::kBoxsimProgram, {}, dir.path());
  ASSERT_TRUE(box.started());
  for (const int rate : {2400, 19200}) {
    auto line = OpenLine(box.devicePath(), rate);
    ASSERT_NE(line, nullptr);
    // What was sent before the box followed the new rate is read and thrown away, or it would
    // spoil the count.
    ReadFor(*line, 100ms);  // the rate is taken up
    const auto start = Clock::now();
    const std::string text = ReadFor(*line, 1s);
    // The time really taken is used, because a loaded machine may read for longer than the second
    // asked for.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A byte takes ten bits on the line, so 2400 baud gives 240 bytes a second: over one second
    // between 60 and 256 bytes pass. The lower bound keeps a box that sends next to nothing from
    // passing.
    EXPECT_LE(static_cast<double>(text.size()), rate / 10.0 * seconds + 16) << rate;
    EXPECT_GE(static_cast<double>(text.size()), rate / 10.0 * seconds / 4) << rate;
  }
}

TEST_F(SerialBoxsimTest, CommandsChangeItsStatusAndEveryByteReceivedIsLogged) {
  test::BoxsimProcess box(test::kBoxsimProgram, {"--log", dir.File("received.bin")}, dir.path());
  ASSERT_TRUE(box.started());
  auto line = OpenLine(box.devicePath(), 19200);
  ASSERT_NE(line, nullptr);
  std::string sent;
  // Collects the bytes as it writes them, so that the log can be compared with the whole
  // conversation at the end.
  const auto send = [&](const std::string& bytes) {
    sent += bytes;
    ASSERT_EQ(line->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  };
  EXPECT_EQ(StatusTexts(ReadFor(*line, 300ms)).back(), "PAGE 1 ");
  // N moves to the next page, S changes PAGE to SET and keeps the number, and G leaves the status
  // as it was. The order matters, since each expected status builds on the one before.
  for (const auto& [command, status] : {std::pair{"$PQRVC,N", "PAGE 2 "}, std::pair{"$PQRVC,S", "SET 2 "},
                                        std::pair{"$PQRVC,N", "PAGE 3 "}, std::pair{"$PQRVC,G", "PAGE 3 "}}) {
    send(command);
    // Sentences already under way may still carry the old status, so the first 100 ms are dropped
    // and the last status after them is judged.
    ReadFor(*line, 100ms);
    EXPECT_EQ(StatusTexts(ReadFor(*line, 300ms)).back(), status) << command;
  }
  // The length is given because the zero byte would end a plain C string: 4 for "junk", 1 for the
  // zero, 1 for 0xFF and 5 for "$PQRV" make 11.
  send(std::string("junk\0\xff$PQRV", 11));
  EXPECT_EQ(test::ReadLog(dir.File("received.bin"), sent.size()), sent);
}

TEST_F(SerialBoxsimTest, ASilentBoxSendsNothingButStillListens) {
  test::BoxsimProcess box(test::kBoxsimProgram, {"--silent", "--log", dir.File("received.bin")}, dir.path());
  ASSERT_TRUE(box.started());
  auto line = OpenLine(box.devicePath(), 19200);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(ReadFor(*line, 500ms), "");
  const std::uint8_t command[] = {'$', 'P', 'Q', 'R', 'V', 'C', ',', 'N'};
  ASSERT_EQ(line->Write(command, sizeof command), 0);
  EXPECT_EQ(test::ReadLog(dir.File("received.bin"), sizeof command), "$PQRVC,N");
}

TEST_F(SerialBoxsimTest, HangsUpWhenToldAndEnds) {
  test::BoxsimProcess box(test::kBoxsimProgram, {"--hangup-after", "0.5", "--link", dir.File("box")}, dir.path());
  ASSERT_TRUE(box.started());
  auto line = OpenLine(dir.File("box"), 19200);
  ASSERT_NE(line, nullptr);
  SerialDevice::WaitResult result = SerialDevice::WaitResult::Ready;
  // Reading empties the line after each wait, so that the next wait is for new bytes or the
  // hang-up. A box that stayed silent for 5 s would end the loop too, but not with Failed.
  while (result == SerialDevice::WaitResult::Ready) {
    result = line->WaitForInput(1, Clock::now() + 5s);
    std::uint8_t buffer[512];
    line->Read(buffer, sizeof buffer);
  }
  EXPECT_EQ(result, SerialDevice::WaitResult::Failed);
  EXPECT_TRUE(Ended(box.process(), 5s));
  // symlink_status looks at the link itself. Plain exists would follow it and report a link left
  // dangling as gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.File("box"))));
}

TEST_F(SerialBoxsimTest, BurstsOnTheFirstCommandAndThenGoesOnAtTheLinesPace) {
  test::BoxsimProcess box(test::kBoxsimProgram, {"--burst", "30000"}, dir.path());
  ASSERT_TRUE(box.started());
  auto line = OpenLine(box.devicePath(), 2400);
  ASSERT_NE(line, nullptr);
  const std::uint8_t command[] = {'$', 'P', 'Q', 'R', 'V', 'C', ',', 'G'};
  // The burst waits for the first command, so the line is open and configured before the 30000
  // bytes come.
  ASSERT_EQ(line->Write(command, sizeof command), 0);
  // At 2400 baud the line would take two minutes for it.
  const std::string burst = ReadFor(*line, 1s);
  EXPECT_GE(burst.size(), 30000u);
  EXPECT_LE(burst.size(), 30000u + 240u + 16u);  // and what the line paces out meanwhile
  // Bytes lost inside the burst would show up as a broken checksum.
  for (const std::string& s : WholeSentences(burst)) EXPECT_TRUE(ChecksumIsValid(s)) << s;
  const std::string after = ReadFor(*line, 1s);
  // With the burst over, one second at 2400 baud brings 240 bytes at most, plus the allowance of
  // 16; more would mean that the burst was still running.
  EXPECT_LE(after.size(), 240u + 16u);
  EXPECT_GT(after.size(), 0u);
}

TEST_F(SerialBoxsimTest, ASecondOpenerHoldsTheLineAndReadsFromIt) {
  test::BoxsimProcess box(test::kBoxsimProgram, {"--second-opener"}, dir.path());
  ASSERT_TRUE(box.started());
  // The rate is a usual one, so the null comes from the other process holding the line.
  EXPECT_EQ(OpenLine(box.devicePath(), 19200), nullptr);
  // The holder named must be the child that has the line open, not the box that started it: both
  // bear the same program name, and the pid tells them apart.
  EXPECT_EQ(platform::PosixSerialPorts().HoldersOf(box.devicePath()),
            "kelvane-boxsim (pid " + std::to_string(SecondOpenerPid(box)) + ")");
  ASSERT_TRUE(box.process().Signal(SIGTERM));
  EXPECT_TRUE(Ended(box.process(), 5s));
}

TEST_F(SerialBoxsimTest, EndsCleanlyOnTerminationSignals) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    test::BoxsimProcess box(test::kBoxsimProgram, {"--link", dir.File("box")}, dir.path());
    ASSERT_TRUE(box.started());
    ASSERT_TRUE(box.process().Signal(signal));
    // Without a handler either signal would kill the process, and Ended would give false; the link
    // would also be left behind.
    EXPECT_TRUE(Ended(box.process(), 5s));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.File("box"))));
  }
}

TEST_F(SerialBoxsimTest, RefusesOptionsItDoesNotKnow) {
  // Each entry is a command line of its own: an unknown name, a value of the wrong form or range,
  // or an option whose value is missing.
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--bogus"},
                                                  {"--baud", "fast"},
                                                  {"--hangup-after"},
                                                  {"--send-baud", "-1"},
                                                  {"--flash-size", "65537"},
                                                  {"--ocd-short-at", "0"},
                                                  {"--ocd-corrupt-read", "1FFFF"},
                                                  {"--loader-ack", "both"},
                                                  {"--loader-wrong-at", "2.5"},
                                                  {"--flash-image"},

                                                  {"--burst", "0"},
                                                  {"--burst"}}) {
    test::BoxsimProcess box(test::kBoxsimProgram, options, dir.path());
    EXPECT_FALSE(box.started());
    const std::optional<int> status = box.process().Wait(5s);
    ASSERT_TRUE(status.has_value());
    // Status 2 sets a refused command line apart from the 0 of an orderly end.
    EXPECT_EQ(WEXITSTATUS(*status), 2);
  }
}

class SerialBoxsimConnectionTest : public test::SerialFrameTest {
 protected:
  // The simulated box on COM8:.
  std::unique_ptr<test::BoxsimProcess> StartBox(std::vector<std::string> options) {
    // Each box logs what it receives, so a test can compare the program's commands byte for byte.
    options.insert(options.end(), {"--log", dir.File("received.bin")});
    auto sim = std::make_unique<test::BoxsimProcess>(test::kBoxsimProgram, options, dir.path());
    // A box that failed to start is not plugged in; the caller's check of started() then reports
    // it. The caller owns the box and must keep it while the line is in use.
    if (sim->started()) PlugIn(sim->devicePath());
    return sim;
  }
};

TEST_F(SerialBoxsimConnectionTest, TheProgramShowsTheBoxAndCommandsIt) {
  auto sim = StartBox({});
  ASSERT_TRUE(sim->started());
  CMainFrame& f = StartOn(19200);
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  ASSERT_TRUE(RunUntilBlocks(3));
  EXPECT_EQ(blockStatuses.back(), "PAGE 1 ");
  // Page 1 shows transducers 0 to 8: some of their rows have left the dashes.
  int changedRows = 0;
  // 260 is the dash, so this counts rows whose first cell shows something else. Three of nine are
  // enough, since three blocks are just 840 bytes of the stream.
  for (int row = 0; row <= 8; ++row) changedRows += f.m_nGrid[row][0] != 260 ? 1 : 0;
  EXPECT_GE(changedRows, 3);

  shell.SendCommand(res::kCmdBoxNextPage);
  // Blocks already on their way may still say "PAGE 1 ", so the test runs the UI thread until the
  // new status is painted.
  ASSERT_TRUE(shell.RunUntil([&] { return blockStatuses.back() == "PAGE 2 "; }, 5s));
  shell.SendCommand(res::kCmdBoxSetDisplay);
  ASSERT_TRUE(shell.RunUntil([&] { return blockStatuses.back() == "SET 2 "; }, 5s));
  // Connecting sends the G by itself; the two toolbar commands follow it with nothing in between.
  const std::string commands = "$PQRVC,G$PQRVC,N$PQRVC,S";
  EXPECT_EQ(test::ReadLog(dir.File("received.bin"), commands.size()), commands);

  // Connect is a toggle: the first call disconnects and the second connects again. The pair
  // accounts for the single message expected below.
  Connect();
  Connect();
  EXPECT_EQ(shell.title, "SET 2 connected");
  EXPECT_TRUE(shell.messages.size() == 1 && shell.messages[0].text == " port failed initalized");
}

TEST_F(SerialBoxsimConnectionTest, AfterABurstTheScreenGoesOnWithTheLine) {
  constexpr std::size_t kBurst = 180'000;  // a capture file sent at once
  auto sim = StartBox({"--burst", std::to_string(kBurst)});
  ASSERT_TRUE(sim->started());
  CMainFrame& f = StartOn(4800);
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  // Whole blocks only: 180000 / 280 gives 642, and the 240 bytes left over begin the next block,
  // which the line's own pace then completes.
  constexpr std::size_t kBurstBlocks = kBurst / serial::kBlockSize;
  ASSERT_TRUE(RunUntilBlocks(kBurstBlocks, 30s)) << blockStatuses.size() << " of " << kBurstBlocks;
  // Then the line's own pace: about two blocks a second at 4800 baud.
  EXPECT_TRUE(RunUntilBlocks(kBurstBlocks + 3, 5s));
  // Every block is a whole 280-byte slice of the stream, and each of those holds a status
  // sentence far enough from its end to count.
  EXPECT_EQ(std::count(blockStatuses.begin(), blockStatuses.end(), "PAGE 1 "),
            static_cast<std::ptrdiff_t>(blockStatuses.size()));
  // A flood far beyond the line's rate must not be taken for a lost connection.
  EXPECT_TRUE(f.m_bConnected);
  EXPECT_EQ(shell.title, "connected");
}

TEST_F(SerialBoxsimConnectionTest, AProgramHoldingTheLineAsGpsdDoesIsRefusedAndNamed) {
  auto sim = StartBox({"--second-opener"});
  ASSERT_TRUE(sim->started());
  CMainFrame& f = StartOn(4800);
  Connect();
  EXPECT_FALSE(f.m_bConnected);
  // Two messages come in this order: the failed open with the holder's name and pid, then the
  // failed set-up that follows from it.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Unable to open the port\nIn use by kelvane-boxsim (pid " +
                                                          std::to_string(SecondOpenerPid(*sim)) + ")",
                                                      "Unable to Initialize  the port"}));
}

TEST_F(SerialBoxsimConnectionTest, ABoxSendingFasterThanTheLineIsSetStillGivesBlocks) {
  auto sim = StartBox({"--send-baud", "19200"});
  ASSERT_TRUE(sim->started());
  CMainFrame& f = StartOn(2400);
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  // Four blocks are 1120 bytes, which would take well over four seconds at 2400 baud and about 0.6
  // s at the box's rate.
  ASSERT_TRUE(RunUntilBlocks(4));
  // The box is still sending when this disconnects, so the reader has to be stopped in the middle
  // of the stream.
  Connect();
  EXPECT_FALSE(f.m_bConnected);
}

TEST_F(SerialBoxsimConnectionTest, ABoxThatHangsUpShowsDisconnectedAndABoxStartedAgainIsShown) {
  auto sim = StartBox({"--hangup-after", "1"});
  ASSERT_TRUE(sim->started());
  CMainFrame& f = StartOn(19200);
  Connect();
  ASSERT_TRUE(RunUntilBlocks(1));
  // No command is given here: the hang-up itself must reach the UI thread as a posted task and
  // clear the flag.
  ASSERT_TRUE(shell.RunUntil([&] { return !f.m_bConnected; }, 5s));
  EXPECT_EQ(shell.title, "KELVANE: disconnected");
  EXPECT_FALSE(shell.checks.at(res::kCmdConnect));
  // The port has been let go, so the next Connect opens the device afresh.
  EXPECT_EQ(f.m_hPort, nullptr);
  EXPECT_EQ(f.m_nGrid[0][0], 260);  // the dash
  EXPECT_TRUE(shell.messages.empty());
  // The new box is started and plugged in before the assignment destroys the old one.
  sim = StartBox({});
  ASSERT_TRUE(sim->started());
  // RunUntilBlocks is given a total, so the first box's blocks are counted here and two more must
  // come from the new one.
  const std::size_t before = blockStatuses.size();
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  EXPECT_TRUE(RunUntilBlocks(before + 2));
}

}  // namespace
