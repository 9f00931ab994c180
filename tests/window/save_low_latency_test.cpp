// SAVE asks the port for low latency around the dump and puts it back after; a port that
// refuses (a pseudo-terminal) is dumped all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/flash_box.h"
#include "support/frame_fixture.h"

namespace {

using namespace std::chrono_literals;

class SaveLowLatencyTest : public test::FrameTest {};

TEST_F(SaveLowLatencyTest, TheDumpRunsBetweenLowLatencyOnAndOffAndGoesOnWhereThePortRefuses) {
  // Eight exchanges enter debug mode; the dump then fails at its 17th read.
  test::FlashBox box({"--ocd-short-at", std::to_string(8 + 16 + 1), "--unpaced"});
  ASSERT_TRUE(box.started());
  WriteSettingsFile("[Ports]\nCOM8=" + box.devicePath() + "\n");
  CMainFrame& f = Start();
  f.m_strPortName = "COM8:";
  f.m_nBaudRate = 9600;
  std::vector<std::string> operations;
  bool saving = false;
  // The hook goes on the device as it is opened; only SAVE's operations are noted.
  serialPorts.beforeOperation = [&](const std::string& operation) {
    if (saving && (operation == "Write" || operation.starts_with("SetLowLatency"))) operations.push_back(operation);
  };
  shell.SendCommand(res::kCmdConnect);
  ASSERT_TRUE(f.m_bConnected);
  saving = true;
  shell.AnswerFileDialog({true, dir.File("dump.hex")});
  shell.AnswerQuestions({platform::MessageResult::Yes});
  shell.SendCommand(res::kCmdSave);
  saving = false;

  const auto on = std::find(operations.begin(), operations.end(), "SetLowLatency(on)");
  const auto off = std::find(operations.begin(), operations.end(), "SetLowLatency(off)");
  ASSERT_NE(on, operations.end());
  // The pseudo-terminal refused, so there was nothing to put back.
  EXPECT_EQ(off, operations.end());
  EXPECT_EQ(std::count(operations.begin(), operations.end(), "SetLowLatency(on)"), 1);
  // Every exchange of the dump came after the request.
  EXPECT_EQ(std::count(operations.begin(), on, "Write"), 0);
  EXPECT_GT(std::count(on, operations.end(), "Write"), 16);
  // The dump went on to the failing read.
  ASSERT_FALSE(shell.messages.empty());
  EXPECT_EQ(shell.messages.back().text, "Error Reading FLASH data - check FLASH cable");
}

}  // namespace
