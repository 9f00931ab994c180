// kelvane-cli and the window given the same stream: the screens of monitor and decode,
// block by block, and the capture records of record are the window's.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/cli_run.h"
#include "platform/posix/posix_serial.h"
#include "serial_frame_fixture.h"
#include "support/boxsim_process.h"
#include "support/grid_text.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kBlocks = 12;

// What kelvane-boxsim sends in its first `blocks` blocks after the line opened.
std::string RecordedStream(const std::filesystem::path& dir) {
  test::BoxsimProcess box(test::kBoxsimProgram, {"--send-baud", "115200"}, dir);
  EXPECT_TRUE(box.started());
  platform::PosixSerialPorts ports;
  const auto line = ports.Open(box.devicePath());
  if (!line || !line->Configure(19200)) return {};
  std::string stream;
  while (stream.size() < kBlocks * serial::kBlockSize) {
    if (line->WaitForInput(1, platform::SerialDevice::Clock::now() + 5s) != platform::SerialDevice::WaitResult::Ready) {
      break;
    }
    std::uint8_t bytes[512];
    const long n = line->Read(bytes, std::min(sizeof bytes, kBlocks * serial::kBlockSize - stream.size()));
    if (n > 0) stream.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
  }
  return stream;
}

// The records of a capture log without their time stamps: number and text.
std::vector<std::string> RecordsAfterStamp(const std::string& log) {
  std::vector<std::string> records;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) records.push_back(line.size() > 14 ? line.substr(14) : line);
  return records;
}

class CliWindowTest : public test::SerialFrameTest {
 protected:
  // The window's screens, block by block, while it records with interval 0.
  std::vector<std::vector<std::string>> WindowScreens(const std::string& stream) {
    CMainFrame& f = StartOn(19200);
    f.m_nCaptureInterval = 0;
    f.m_strCapturePath = dir.File("window.txt");
    ConnectAndTakeG();
    shell.SendCommand(res::kCmdRecord);
    std::vector<std::vector<std::string>> screens;
    for (std::size_t k = 0; k < kBlocks; ++k) {
      EXPECT_TRUE(box->Send(stream.substr(k * serial::kBlockSize, serial::kBlockSize)));
      EXPECT_TRUE(RunUntilBlocks(k + 1)) << "block " << k;
      std::vector<std::string> rows;
      for (int row = 0; row < CMainFrame::kGridRows; ++row) {
        std::string text = test::RowText(f.m_nGrid, row);
        std::replace(text.begin(), text.end(), '_', ' ');
        rows.push_back(text);
      }
      screens.push_back(rows);
    }
    shell.SendCommand(res::kCmdRecord);
    return screens;
  }

  // kelvane-cli with `arguments` on a line whose box sends `stream` once it has the G
  // sentence, as the window's box did.
  test::CliResult CliOnStream(const std::vector<std::string>& arguments, const std::string& stream) {
    test::PtyPeer peer;
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--port", peer.devicePath(), "--baud", "19200"});
    auto running = cli.StartCli(all);
    running->CloseInput();
    EXPECT_EQ(peer.Receive(8, 5s), "$PQRVC,G");
    EXPECT_TRUE(peer.Send(stream));
    return cli.FinishCli(*running);
  }

  test::CliRunner cli;
};

TEST_F(CliWindowTest, MonitorDecodeAndRecordGiveWhatTheWindowGivesForTheSameStream) {
  const std::string stream = RecordedStream(cli.dir.path());
  ASSERT_EQ(stream.size(), kBlocks * serial::kBlockSize);
  const auto window = WindowScreens(stream);
  ASSERT_EQ(window.size(), kBlocks);
  ASSERT_TRUE(std::any_of(window.back().begin(), window.back().end(), [](const std::string& row) {
    return row.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == 0;
  })) << "the stream fills rows";

  std::ofstream(cli.dir.File("stream.nmea"), std::ios::binary) << stream;
  const test::CliResult decoded = cli.RunCli({"decode", "stream.nmea", "--json"});
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(test::JsonRows(decoded.out), window) << "decode";

  const test::CliResult monitored = CliOnStream({"monitor", "--json", "--blocks", std::to_string(kBlocks)}, stream);
  EXPECT_EQ(monitored.status, 0) << monitored.err;
  EXPECT_EQ(test::JsonRows(monitored.out), window) << "monitor";

  const test::CliResult recorded =
      CliOnStream({"record", cli.dir.File("cli.txt"), "--interval", "0", "--records", std::to_string(kBlocks)}, stream);
  EXPECT_EQ(recorded.status, 0) << recorded.err;
  const std::vector<std::string> windowRecords = RecordsAfterStamp(test::ReadWholeFile(dir.File("window.txt")));
  EXPECT_EQ(windowRecords.size(), kBlocks);
  EXPECT_EQ(RecordsAfterStamp(test::ReadWholeFile(cli.dir.File("cli.txt"))), windowRecords);
}

}  // namespace
