// kelvane-cli run as a user runs it, against kelvane-boxsim and against a box the test
// plays on a pseudo-terminal: output, files and exit status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "cli_run.h"
#include "flash/hex_record.h"
#include "flash/ocd_link.h"
#include "flash/program_crc.h"
#include "platform/posix/port_holders.h"
#include "platform/posix/posix_serial.h"
#include "support/boxsim_process.h"
#include "support/flash_images.h"
#include "support/nmea.h"
#include "support/pty_peer.h"

namespace {

using namespace std::chrono_literals;
using test::CliResult;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Counts newline characters, so a last line still being written is left out: "a\r\nb" gives 1.
// That lets a test poll a log while the program is adding to it.
long LineCount(const std::string& path) {
  const std::string text = test::ReadWholeFile(path);
  return std::count(text.begin(), text.end(), '\n');
}

// Googletest builds a new fixture for each test, so the working folder and the settings folder
// inherited from CliRunner start out fresh and no test sees another's files. Simulated boxes run
// in the same working folder as the program.
class CliTest : public ::testing::Test, protected test::CliRunner {
 protected:
  // A box streaming fast, so that blocks come quickly.
  std::unique_ptr<test::BoxsimProcess> StartBox(std::vector<std::string> options = {}) {
    // The speed goes in front and the test's own options follow it, so {"--hangup-after", "1"}
    // becomes --send-baud 115200 --hangup-after 1.
    options.insert(options.begin(), {"--send-baud", "115200"});
    auto box = std::make_unique<test::BoxsimProcess>(test::kBoxsimProgram, options, dir.path());
    // An ASSERT cannot be used here, since it returns without a value and this function has to
    // return the box. A failed start is therefore recorded and the test runs on.
    EXPECT_TRUE(box->started());
    return box;
  }
};

TEST_F(CliTest, UsageErrorsSayWhatIsWrongAndExitTwo) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"monitor", "--blocks", "0"}, "--blocks 0: expected a number of blocks from 1"},
      {{"monitor", "--page", "6"}, "--page 6: expected 1 to 5 or a page's name"},
      {{"monitor", "--port", "COM12"}, "--port COM12: expected COM1 to COM11 or a device path"},
      {{"monitor", "--interval", "5"}, "--interval does not go with monitor"},
      {{"record"}, "record needs a file name"},
      {{"record", "log.csv"}, "the capture log's name must contain .txt"},
      {{"record", "log.txt", "--for"}, "--for needs a value: whole seconds from 1"},
      {{"next", "extra"}, "unexpected argument 'extra'"},
      {{"decode", "--json=yes"}, "--json takes no value"},
      {{"flash"}, "flash needs a file name"},
      {{"flash", "image.txt", "--json"}, "--json does not go with flash"},
  };
  for (const auto& c : cases) {
    const CliResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_TRUE(Contains(result.err, "kelvane-cli: " + c.message + "\n")) << result.err;
    EXPECT_TRUE(result.out.empty()) << c.message;
  }
}

TEST_F(CliTest, HelpListsTheCommandsAndTheExitStatus) {
  const CliResult help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  std::string text;
  for (const std::string& line : help.out) text += line + "\n";
  for (const char* part : {"monitor", "decode [FILE|-]", "record FILE.txt", "next", "set", "flash FILE", "--port PORT",
                           "--baud N", "--version", "Exit status:", "  3  the port cannot be opened"}) {
    EXPECT_TRUE(Contains(text, part)) << part;
  }
  const CliResult version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  ASSERT_EQ(version.out.size(), 1u);
  EXPECT_TRUE(std::regex_match(version.out[0], std::regex(R"(kelvane-cli \d+\.\d+\.\d+)"))) << version.out[0];
}

TEST_F(CliTest, APortThatCannotBeOpenedIsStatusThreeWithItsReason) {
  const CliResult missing = RunCli({"monitor", "--port", dir.File("no-such-port")});
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.err, "Error: Unable to open the port\n" + dir.File("no-such-port") + ": no such device\n");

  // The window holds the port as this test does.
  test::PtyPeer box;
  platform::PosixSerialPorts ports;
  // The handle lives to the end of the test, so both commands find the port taken. The holder is
  // this very process, which is why the expected message is built from getpid().
  const auto held = ports.Open(box.devicePath());
  ASSERT_TRUE(held);
  for (const char* command : {"monitor", "next"}) {
    const CliResult busy = RunCli({command, "--port", box.devicePath()});
    EXPECT_EQ(busy.status, 3) << command;
    EXPECT_EQ(busy.err, "Error: Unable to open the port\nIn use by " + platform::ProgramName(getpid()) + " (pid " +
                            std::to_string(getpid()) + ")\n");
  }
  // Waits 200 ms for a single byte that must not come. An empty result shows that the refused
  // commands wrote nothing to the line.
  EXPECT_EQ(box.Receive(1, 200ms), "") << "nothing reaches a box whose port is in use";
}

TEST_F(CliTest, NextAndSetSendWhatTheWindowSendsAfterConnecting) {
  const struct {
    const char* command;
    const char* sentence;
  } cases[] = {{"next", "$PQRVC,N"}, {"set", "$PQRVC,S"}};
  for (const auto& c : cases) {
    // A new pseudo-terminal for each command, so bytes sent by the first cannot be taken for
    // output of the second.
    test::PtyPeer box;
    auto running = StartCli({c.command, "--port", box.devicePath()});
    running->CloseInput();
    // Both sentences have 8 characters, so "$PQRVC,G" followed by "$PQRVC,N" makes the 16 bytes
    // awaited here. The later read of one more byte shows that nothing follows them.
    EXPECT_EQ(box.Receive(16, 5s), std::string("$PQRVC,G") + c.sentence) << c.command;
    const CliResult result = FinishCli(*running);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(box.Receive(1, 100ms), "") << "nothing after the sentence";
  }
}

// A settings file that is no file, or a huge one, is not read: the command goes on with the
// defaults at once. Before, a FIFO blocked in open and /dev/zero ran out of memory.
TEST_F(CliTest, ASettingsFileThatIsNoFileOrHugeIsPassedOver) {
  const std::string path = SettingsFile();
  std::filesystem::create_directories(config.path() / "Brasolt Marine");
  const std::function<void()> makers[] = {
      [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
      [&] { std::filesystem::create_symlink("/dev/zero", path); },
      [&] {
        WriteSettings("[General]\nBaudRate=4800\n");
        ASSERT_EQ(truncate(path.c_str(), 1L << 30), 0);  // sparse: no room taken on the disk
      },
  };
  for (const auto& make : makers) {
    std::filesystem::remove(path);
    make();
    test::PtyPeer box;
    auto running = StartCli({"set", "--port", box.devicePath()});
    running->CloseInput();
    EXPECT_EQ(box.Receive(16, 5s), "$PQRVC,G$PQRVC,S");
    const CliResult result = FinishCli(*running);
    EXPECT_EQ(result.status, 0) << result.err;
  }
}

TEST_F(CliTest, MonitorPrintsOneScreenPerBlockWithTheStatusText) {
  // The program joins the box's stream wherever it is, and a sentence that a block's end cuts
  // counts in neither block. The box's cycle of sentences is some 800 bytes, not a whole
  // number of blocks: sixteen blocks hold each sentence five times, each at another place in
  // its block, so whole at least once whatever the moment.
  constexpr int kBlocks = 16;
  auto box = StartBox();
  const CliResult result = RunCli({"monitor", "--port", box->devicePath(), "--blocks", std::to_string(kBlocks)});
  ASSERT_EQ(result.status, 0) << result.err;
  // A header, the frame and nine rows, a blank line between screens.
  ASSERT_EQ(result.out.size(), kBlocks * 13u - 1);
  for (int k = 0; k < kBlocks; ++k) {
    const std::size_t top = static_cast<std::size_t>(k) * 13;
    EXPECT_TRUE(
        std::regex_match(result.out[top], std::regex("block " + std::to_string(k + 1) + ", page IIXDR0_8, status .+")))
        << result.out[top];
    EXPECT_EQ(result.out[top + 1], "+-----------+");
    for (std::size_t row = 0; row < 9; ++row) {
      EXPECT_TRUE(std::regex_match(result.out[top + 2 + row], std::regex(R"(\|[ 0-9.\-A-Za-z]{11}\|)")));
    }
    EXPECT_EQ(result.out[top + 11], "+-----------+");
  }
  // The simulated box's transducers fill rows of the first page.
  std::string lastScreen;
  // After the screens before it, of 13 lines each.
  for (std::size_t line = (kBlocks - 1) * std::size_t{13}; line < result.out.size(); ++line) {
    lastScreen += result.out[line] + "\n";
  }
  EXPECT_TRUE(Contains(lastScreen, "|AIRTMP")) << lastScreen;
}

// A still box's rows keep their text once shown; a moving one's clock row
// never does. The GPRMC page shows the clock, so that the moving box cannot look steady.
TEST_F(CliTest, AStillBoxKeepsEveryRowItHasShown) {
  const struct {
    std::vector<std::string> options;
    bool steady;
  } cases[] = {{{"--still"}, true}, {{}, false}};
  for (const auto& c : cases) {
    auto box = StartBox(c.options);
    const CliResult result =
        RunCli({"monitor", "--port", box->devicePath(), "--blocks", "12", "--json", "--page", "VLW_VHW"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto screens = test::JsonRows(result.out);
    ASSERT_EQ(screens.size(), 12u);
    bool changed = false;
    for (std::size_t k = 1; k < screens.size(); ++k) {
      for (std::size_t row = 0; row < screens[k].size(); ++row) {
        const std::string& before = screens[k - 1][row];
        const bool shown = before.find_first_not_of(" -") != std::string::npos;  // not blank nor dashes
        if (shown && before != screens[k][row]) changed = true;
      }
    }
    EXPECT_EQ(changed, !c.steady) << (c.steady ? "still" : "moving");
    if (c.steady) {
      EXPECT_EQ(screens.back()[0], "UT083005.00");
    }
  }
}

TEST_F(CliTest, MonitorJsonGivesOneObjectPerBlockOnThePageAsked) {
  auto box = StartBox();
  const CliResult result =
      RunCli({"monitor", "--port", box->devicePath(), "--blocks", "4", "--json", "--page", "MTW_DBT"});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(result.out.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    // rfind with position 0 matches at the start of the line or not at all, which makes it a
    // prefix test. Blocks count from 1, so the first object carries "block":1, and the page asked
    // for by name is reported as number 3.
    EXPECT_EQ(result.out[k].rfind("{\"block\":" + std::to_string(k + 1) + ",\"page\":3,\"status\":", 0), 0u);
  }
  const auto screens = test::JsonRows(result.out);
  // JsonRows skips a line without a list of nine rows, so four screens from four lines prove that
  // every object had one.
  ASSERT_EQ(screens.size(), 4u);
  bool decoded = false;
  for (const auto& screen : screens) {
    // The page's keys never reach the temperature rows, which stay as its command left them.
    EXPECT_EQ(screen[0], "           ");
    EXPECT_EQ(screen[1], "           ");
    // One matching screen is enough; a block without a temperature or depth reading in this row
    // does not fail the test.
    decoded = decoded || screen[2].rfind("HEAD T ", 0) == 0 || screen[2].rfind("Depth f", 0) == 0;
  }
  EXPECT_TRUE(decoded) << result.out.back();
  // The capture list has to open with four empty strings and go on to a fifth entry, whose content
  // is left open.
  EXPECT_TRUE(Contains(result.out.back(), "\"capture\":[\"\",\"\",\"\",\"\",\"")) << result.out.back();
}

TEST_F(CliTest, ThePortAndRateComeFromTheSettingsWhichStayUnwritten) {
  auto box = StartBox();
  // ComPort counts from 0, so 2 selects COM3, and the [Ports] entry maps that name to the
  // simulated box. With no --port argument below, the run can reach the box only through these
  // settings.
  const std::string settings = "[General]\nComPort=2\nBaudRate=19200\n\n[Ports]\nCOM3=" + box->devicePath() + "\n";
  WriteSettings(settings);
  const auto before = std::filesystem::last_write_time(SettingsFile());
  const CliResult result = RunCli({"monitor", "--blocks", "1", "--json"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.size(), 1u);
  EXPECT_EQ(test::ReadWholeFile(SettingsFile()), settings);
  // Comparing the text alone would miss a file rewritten with the same content; the unchanged
  // write time rules that out.
  EXPECT_EQ(std::filesystem::last_write_time(SettingsFile()), before);

  // Without a settings file none is made.
  std::filesystem::remove_all(config.path() / "Brasolt Marine");
  // The port has to be given here, since the mapping to the box went away with the settings
  // folder.
  EXPECT_EQ(RunCli({"monitor", "--blocks", "1", "--port", box->devicePath()}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(config.path() / "Brasolt Marine"));
}

TEST_F(CliTest, ALineThatHangsUpIsABoxFailure) {
  auto box = StartBox({"--hangup-after", "1"});
  // No --blocks limit is given, so the hang-up is what ends the run. Status 4 stands for a failure
  // of the box or its line, apart from 3 for a port that cannot be opened.
  const CliResult result = RunCli({"monitor", "--port", box->devicePath(), "--json"});
  EXPECT_EQ(result.status, 4);
  EXPECT_TRUE(Contains(result.err, "Error: The line hung up\n")) << result.err;
  EXPECT_FALSE(result.out.empty()) << "blocks came before the hang-up";
}

// The fields of a capture record: its time stamp, number and text.
const std::regex kRecord(R"((\d{14}),(\d{8}),(.*)\r)");

TEST_F(CliTest, RecordWritesTheCaptureLogAndEndsAtTheCountOrOnCtrlC) {
  auto box = StartBox();
  const std::string log = dir.File("capture.txt");
  const CliResult counted = RunCli({"record", log, "--port", box->devicePath(), "--interval", "0", "--records", "5"});
  ASSERT_EQ(counted.status, 0) << counted.err;
  EXPECT_EQ(counted.err, "5 records in " + log + "\n");
  std::istringstream lines(test::ReadWholeFile(log));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    std::smatch fields;
    ASSERT_TRUE(std::regex_match(line, fields, kRecord)) << line;
    // Records are numbered from 0, so five of them run from 00000000 to 00000004 and leave the
    // counter at 5. stoi reads decimal here despite the leading zeros. getline removes the LF but
    // keeps the CR, which the pattern asks for.
    EXPECT_EQ(std::stoi(fields[2]), number++);
  }
  EXPECT_EQ(number, 5);

  // Ctrl+C: every record written is whole and kept.
  const std::string interrupted = dir.File("interrupted.txt");
  // With neither --records nor --for, the signal sent below is what ends this run.
  auto running = StartCli({"record", interrupted, "--port", box->devicePath(), "--interval", "0"});
  running->CloseInput();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Waits for three whole records before interrupting, so the signal lands in a running capture.
  // The deadline turns a box that sends nothing into a failure instead of an endless loop.
  while (LineCount(interrupted) < 3) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no records came";
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(running->Signal(SIGINT));
  const CliResult stopped = FinishCli(*running);
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  const std::string text = test::ReadWholeFile(interrupted);
  // Counted again after the program has ended, as more records may have come between the last poll
  // and the signal. The number reported on standard error has to match this final count.
  const long records = LineCount(interrupted);
  EXPECT_GE(records, 3);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(stopped.err, std::to_string(records) + " records in " + interrupted + "\n");
}

TEST_F(CliTest, RecordIntoAFileThatCannotBeOpenedIsAFileError) {
  auto box = StartBox();
  const CliResult result = RunCli({"record", dir.File("no-folder/capture.txt"), "--port", box->devicePath()});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "Error: Could not Open Capture File\n" + dir.File("no-folder/capture.txt") +
                            ": no such file or directory\n");
}

TEST_F(CliTest, RecordForSecondsEndsOnTime) {
  auto box = StartBox();
  const std::string log = dir.File("timed.txt");
  const auto start = std::chrono::steady_clock::now();
  const CliResult result = RunCli({"record", log, "--port", box->devicePath(), "--for", "2", "--interval", "1"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.status, 0) << result.err;
  // A lower bound only: the run may end late on a busy machine but not before its two seconds are
  // up. The steady clock keeps changes of the system time out of the measurement.
  EXPECT_GE(took, 2s);
  // One record a second at most, the first with the first block.
  const long records = LineCount(log);
  EXPECT_GE(records, 1);
  // At one record a second, a run of two seconds has room for records at about 0, 1 and 2 seconds,
  // hence three at most.
  EXPECT_LE(records, 3);
}

TEST_F(CliTest, ALineAtTheWrongRateWarnsAndEndsWithStatusFour) {
  // Every byte garbled, as a line at the wrong rate gives them.
  auto box = StartBox({"--noise", "100"});
  const std::string warning = "No sentences recognised: check the baud rate\n";
  const CliResult counted = RunCli({"monitor", "--port", box->devicePath(), "--blocks", "3", "--json"});
  EXPECT_EQ(counted.status, 4);
  EXPECT_EQ(counted.err, warning);
  EXPECT_FALSE(counted.out.empty()) << "the screens are printed still";

  // Told while the run goes on, after ten seconds of such blocks: once, before the count.
  const std::string log = dir.File("noise.txt");
  const CliResult timed = RunCli({"record", log, "--port", box->devicePath(), "--for", "12", "--interval", "1"});
  EXPECT_EQ(timed.status, 4);
  EXPECT_EQ(timed.err, warning + std::to_string(LineCount(log)) + " records in " + log + "\n");

  // Ctrl+C is the user's own end: it stays 0.
  auto running = StartCli({"monitor", "--port", box->devicePath(), "--json"});
  running->CloseInput();
  std::this_thread::sleep_for(500ms);  // blocks of noise come meanwhile
  ASSERT_TRUE(running->Signal(SIGINT));
  EXPECT_EQ(FinishCli(*running).status, 0);

  // A clean line is not told.
  auto clean = StartBox();
  const CliResult good = RunCli({"monitor", "--port", clean->devicePath(), "--blocks", "3", "--json"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.err, "");
}

// Blocks whose rows are known: the depth sentence on page 3 with a value per block.
std::string DepthBlock(int k) {
  // Each block is one sentence padded with spaces to 280 bytes, the length decode cuts at, so
  // block k holds exactly one depth: 10.5 for k = 0, 12.5 for k = 2. "Depth f10.5" fills the 11
  // columns of a row, so values should keep two digits before the point.
  std::string block = test::NmeaSentence("SDDBT," + std::to_string(10 + k) + ".5,f,3.2,M,1.7,F");
  block.resize(280, ' ');
  return block;
}

TEST_F(CliTest, DecodeCutsAStreamIntoBlocksAsTheLineDoes) {
  std::string stream;
  for (int k = 0; k < 3; ++k) stream += DepthBlock(k);
  // These 9 characters follow three blocks of 280, making 849 bytes in all. Decode shows three
  // screens and reports the 9 left over.
  stream += "$SDDBT,99";  // less than a block: the line never gives it
  std::ofstream(dir.File("stream.nmea"), std::ios::binary) << stream;

  // The bare file name works because the program runs in the test's working folder, where the
  // stream was just written.
  const CliResult fromFile = RunCli({"decode", "stream.nmea", "--page", "3", "--json"});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  const auto screens = test::JsonRows(fromFile.out);
  ASSERT_EQ(screens.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(screens[k][2], "Depth f" + std::to_string(10 + k) + ".5") << k;
  EXPECT_EQ(screens[0][0], "           ") << "a page other than the first starts blank";
  EXPECT_EQ(fromFile.err, "The last 9 bytes make no whole block and show nothing\n");

  auto fromInput = StartCli({"decode", "-", "--page", "3", "--json", "--blocks", "2"});
  // Closing the input after the write gives the program its end of file. With --blocks 2 it has to
  // show the same first two screens as the run that read the file.
  ASSERT_TRUE(fromInput->WriteInput(stream));
  fromInput->CloseInput();
  const CliResult piped = FinishCli(*fromInput);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(test::JsonRows(piped.out), std::vector(screens.begin(), screens.begin() + 2));

  const CliResult missing = RunCli({"decode", "missing.nmea"});
  EXPECT_EQ(missing.status, 5);
  EXPECT_EQ(missing.err, "Error: Could not open missing.nmea\n");
}

TEST_F(CliTest, SaveDumpsTheWholeFlashAndPrintsTheCrcVerdict) {
  test::FlashBox box({"--unpaced"});
  ASSERT_TRUE(box.started());
  const CliResult result = RunCli({"save", "dump.hex", "--port", box.devicePath(), "--yes"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::uint16_t crc = flash::ProgramCrc(box.memory);
  EXPECT_EQ(result.out, (std::vector<std::string>{"OCD VERSION: 1.2",
                                                  flash::FlashCrcText(static_cast<std::uint8_t>(crc >> 8),
                                                                      static_cast<std::uint8_t>(crc & 0xFF)),
                                                  "The dump matches the FLASH CRC (program memory of 64 KB)"}));
  EXPECT_TRUE(test::ReadWholeFile(dir.File("dump.hex")) == test::WholeDump(box.memory)) << "the dump differs";
  EXPECT_TRUE(Contains(result.err, "Save Flash Data? Yes (from --yes)\n")) << result.err;
  EXPECT_TRUE(Contains(result.err, "FLASH F000\n")) << "plain progress lines without a terminal";
}

TEST_F(CliTest, SaveAnsweredNoSendsWhatTheWindowSendsAfterNo) {
  test::FlashBox box;
  ASSERT_TRUE(box.started());
  const CliResult result = RunCli({"save", "dump.hex", "--port", box.devicePath(), "--answers", "no"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Save Flash Data? No (from --answers)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("dump.hex"))) << "a declined dump leaves no file";
  box.process.reset();
  EXPECT_EQ(box.Received(), "$PQRVC,G") << "nothing reached the debugger";
}

TEST_F(CliTest, TheFirmwareServiceWithoutAnAnswerOrATerminalRefusesBeforeTouchingTheBox) {
  const struct {
    const char* command;
    const char* file;
  } cases[] = {{"save", "dump.hex"}, {"flash", "image.txt"}};
  test::WriteTextFile(dir.File("image.txt"), test::TableImage(0x2000, 8, 4));
  for (const auto& c : cases) {
    test::FlashBox box;
    ASSERT_TRUE(box.started());
    const CliResult result = RunCli({c.command, c.file, "--port", box.devicePath()});
    EXPECT_EQ(result.status, 2) << c.command;
    EXPECT_EQ(result.err, std::string("kelvane-cli: ") + c.command +
                              " asks questions and there is no terminal to ask on: answer them with --yes, --no or "
                              "--answers\n");
    ASSERT_TRUE(box.process->Stop());
    EXPECT_EQ(box.Received(), "") << c.command;
    EXPECT_TRUE(test::MemoryOf(box) == box.memory) << c.command;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("dump.hex")));
}

TEST_F(CliTest, ASaveThatTheCableBreaksIsABoxFailure) {
  test::FlashBox box({"--ocd-silent"});
  ASSERT_TRUE(box.started());
  const CliResult result = RunCli({"save", "dump.hex", "--port", box.devicePath(), "--yes"});
  EXPECT_EQ(result.status, 4);
  EXPECT_TRUE(Contains(result.err, "Error: ")) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("dump.hex"))) << "a dump cut short leaves no file";
}

// A fast box for the loads: answers at once, records programmed without a wait.
test::FlashBox FastFlashBox(std::vector<std::string> options = {}) {
  options.insert(options.end(), {"--unpaced", "--loader-ms", "0"});
  return test::FlashBox(options);
}

const std::string kG = "$PQRVC,G";
const std::string kP = "$PQRVC,P";

TEST_F(CliTest, FlashLandsTableAndLoaderHexImagesInTheBoxByteForByte) {
  const struct {
    std::string image;
    std::size_t first, size;  // the bytes the image loads
    std::string loaded;
  } cases[] = {
      {test::TableImage(0x2000, 8, 64), 0x2000, 512, "Loaded Flash: bytes =512"},
      {test::LoaderHexImage("1011", 0x2010, 24), 0x2010, 384, "Loaded Flash: bytes =384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image.substr(0, 20));
    test::FlashBox box = FastFlashBox();
    ASSERT_TRUE(box.started());
    test::WriteTextFile(dir.File("image.txt"), c.image);
    const CliResult result = RunCli({"flash", "image.txt", "--port", box.devicePath(), "--yes"});
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), c.loaded);
    EXPECT_TRUE(Contains(result.err, "Loading FLASH...\n")) << "the title as a status line";
    ASSERT_TRUE(box.process->Stop());
    const std::string received = box.Received();
    EXPECT_EQ(received.substr(received.size() - kG.size()), kG) << "the box is let go on";

    // srec_cat reads the records the box was sent (a table's) or the image itself.
    const std::string records = c.image.rfind("[TABLE]", 0) == 0 ? received : c.image;
    const test::Bytes expected = test::ReadBySrecord(dir, records, c.first, c.size);
    ASSERT_EQ(expected.size(), c.size);
    const test::Bytes memory = test::MemoryOf(box);
    ASSERT_EQ(memory.size(), 0x10000u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memory.begin() + static_cast<std::ptrdiff_t>(c.first)));
    if (c.image.rfind("[TABLE]", 0) == 0) {
      EXPECT_TRUE(expected == test::TableImageBytes(8, 64));
    }
  }
}

TEST_F(CliTest, ASaveDumpFlashedBackThroughTheDebuggerIsVerifiedByTheChipsCrc) {
  // Another flash than the box holds, so that every byte has to be programmed.
  test::Bytes image = test::SampleProgramMemory();
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(byte ^ 0x5A);
  test::WriteTextFile(dir.File("dump.hex"), test::WholeDump(image));
  test::FlashBox box = FastFlashBox();
  ASSERT_TRUE(box.started());
  const CliResult result = RunCli({"flash", "dump.hex", "--port", box.devicePath(), "--answers", "yes,ok,yes"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::uint16_t crc = flash::ProgramCrc(image);
  EXPECT_EQ(result.out,
            (std::vector<std::string>{
                "OCD VERSION: 1.2", "Flash Memory Erased",
                flash::FlashCrcText(static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc & 0xFF)),
                "The load is verified: the FLASH CRC matches the image (program memory of 64 KB)",
                "Loaded Flash: bytes =65536"}));
  EXPECT_TRUE(Contains(result.err, "Erase and Flash Data? Yes (from --answers)\n")) << result.err;
  EXPECT_TRUE(Contains(result.err, "FLASH F000\n")) << "plain progress lines without a terminal";
  ASSERT_TRUE(box.process->Stop());
  EXPECT_TRUE(test::MemoryOf(box) == image);
  const std::string received = box.Received();
  EXPECT_EQ(received.substr(received.size() - kG.size()), kG) << "back at the line's rate, the box is let go on";
}

// A box receives at the line's rate and goes on with its sentences until it has taken the P
// sentence: what it sent meanwhile is still arriving when the first record goes out, and
// was taken for the record's reply. Every load succeeds.
TEST_F(CliTest, FlashLoadsATableIntoABoxThatStreamsUntilItHasTakenP) {
  test::FlashBox box({"--paced-input", "--loader-ms", "0"});
  ASSERT_TRUE(box.started());
  const std::string image = test::TableImage(0x2000, 8, 8);
  test::WriteTextFile(dir.File("image.txt"), image);
  int loaded = 0;
  for (int run = 0; run < 20; ++run) {
    const CliResult result = RunCli({"flash", "image.txt", "--port", box.devicePath(), "--baud", "9600", "--yes"});
    EXPECT_EQ(result.status, 0) << result.err;
    loaded += result.status == 0 && !result.out.empty() && result.out.back() == "Loaded Flash: bytes =64" ? 1 : 0;
  }
  EXPECT_EQ(loaded, 20);
  ASSERT_TRUE(box.process->Stop());
  const test::Bytes memory = test::MemoryOf(box);
  ASSERT_EQ(memory.size(), 0x10000u);
  EXPECT_TRUE(test::Bytes(memory.begin() + 0x2000, memory.begin() + 0x2040) == test::TableImageBytes(8, 8));
}

TEST_F(CliTest, FlashAnsweredNoSendsWhatTheWindowSendsAfterNo) {
  test::WriteTextFile(dir.File("image.txt"), test::TableImage(0x2000, 8, 4));
  test::FlashBox box = FastFlashBox();
  ASSERT_TRUE(box.started());
  const CliResult result = RunCli({"flash", "image.txt", "--port", box.devicePath(), "--no"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Are you sure you want to  Flash Data? No (from --no)\n");
  EXPECT_TRUE(result.out.empty());
  ASSERT_TRUE(box.process->Stop());
  // CONNECT's G sentence, then the P sentence, the refuse bytes and G.
  EXPECT_EQ(box.Received(), kG + kP + std::string("NN\0\0", 4) + kG);
  EXPECT_TRUE(test::MemoryOf(box) == box.memory);
}

// A file that would leave the box erased, half written or wrapped past FFFF, or that is no
// file at all, is refused before the first question: the box receives nothing after
// CONNECT's G sentence and keeps its memory.
TEST_F(CliTest, FlashRefusesBadImagesBeforeAnythingIsSent) {
  for (const test::BadImage& bad : test::BadImages()) {
    SCOPED_TRACE(bad.name);
    const std::string path = test::MakeBadImage(dir, bad);
    ASSERT_FALSE(path.empty());
    test::FlashBox box = FastFlashBox();
    ASSERT_TRUE(box.started());
    const auto start = std::chrono::steady_clock::now();
    const CliResult result = RunCli({"flash", path, "--port", box.devicePath(), "--yes"});
    // The whole run, the program's start and the line's opening included; the refusal itself
    // takes no time (FlashCommandTest bounds it at a second). Before, /dev/zero never ended
    // and the 1 GB file took 24 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(result.err, "Error: " + bad.error + "\n");
    ASSERT_TRUE(box.process->Stop());
    EXPECT_EQ(box.Received(), kG);
    EXPECT_TRUE(test::MemoryOf(box) == box.memory);
  }
}

TEST_F(CliTest, FlashFailuresGiveTheirExitStatus) {
  const struct {
    const char* name;
    std::vector<std::string> boxOptions;
    std::string image;  // empty: no file
    int status;
    std::string error;
    std::string sentAfterConnect;  // what the box received after CONNECT's G sentence, in front
  } cases[] = {
      {"a missing file", {}, "", 5, "Error: Could not Open File\nimage.txt: no such file or directory\n", ""},
      {"a file outside the format",
       {},
       "[TABLE][20g0][8][4]\r\n",
       5,
       "Error: Error in file format : line 1: table address must be 4 hex digits\n",
       ""},
      {"a box that stops answering",
       {"--loader-silent-at", "2"},
       test::LoaderHexImage("1011", 0x2010, 4),
       4,
       "Error: Error Writing to device\n",
       kP + "YY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.File("image.txt"));
    if (!c.image.empty()) test::WriteTextFile(dir.File("image.txt"), c.image);
    test::FlashBox box = FastFlashBox(c.boxOptions);
    ASSERT_TRUE(box.started());
    const CliResult result = RunCli({"flash", "image.txt", "--port", box.devicePath(), "--yes"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(Contains(result.err, c.error)) << result.err;
    ASSERT_TRUE(box.process->Stop());
    const std::string received = box.Received();
    EXPECT_EQ(received.substr(0, kG.size() + c.sentAfterConnect.size()), kG + c.sentAfterConnect);
    // A box told of a load streams again at the G sentence; one told nothing gets none.
    const std::size_t g = received.find(kG, kG.size());
    if (c.sentAfterConnect.empty()) {
      EXPECT_EQ(g, std::string::npos) << "nothing sent after a refused file";
    } else {
      EXPECT_EQ(g, received.size() - kG.size()) << "a failed load ends with the G sentence";
    }
  }
}

TEST_F(CliTest, FlashOnATerminalDrawsAProgressBarOverTheImagesAddresses) {
  test::WriteTextFile(dir.File("image.txt"), test::TableImage(0x2000, 8, 64));
  test::FlashBox box = FastFlashBox();
  ASSERT_TRUE(box.started());
  test::PtyPeer terminal;
  test::ChildProcess cli({test::kCli, "flash", "image.txt", "--port", box.devicePath(), "--yes"},
                         {"XDG_CONFIG_HOME=" + config.path().string()}, dir.path(), terminal.devicePath());
  cli.CloseInput();
  // Read as it comes, so that the terminal never fills.
  std::string shown;
  std::optional<int> ended;
  for (auto until = std::chrono::steady_clock::now() + 30s; !ended && std::chrono::steady_clock::now() < until;) {
    shown += terminal.Receive(1 << 16, 20ms);
    ended = cli.Wait(0ms);
  }
  shown += terminal.Receive(1 << 16, 100ms);
  EXPECT_EQ(test::ExitStatus(ended), 0) << shown;
  // 512 bytes from 2000: the first record's 16 bytes are 3 %, the last one ends the span.
  EXPECT_TRUE(std::regex_search(shown, std::regex(R"(\r\[#* *\]   3%  2010 +\d+ B/s +\d+ s left\x1b\[K)"))) << shown;
  EXPECT_TRUE(std::regex_search(shown, std::regex(R"(\r\[#{30}\] 100%  2200 +\d+ B/s +0 s left\x1b\[K)"))) << shown;
  EXPECT_FALSE(Contains(shown, "FLASH 2010")) << "no plain lines on a terminal";
}

}  // namespace
