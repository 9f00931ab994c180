// The program with its port COM8: on a pseudo-terminal whose far end the test plays as
// the box. COM8: maps to a link in the working folder, so that the box can be replaced.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "resources.h"
#include "serial/reader_thread.h"
#include "support/frame_fixture.h"
#include "support/nmea.h"
#include "support/pty_peer.h"
#include "support/test_serial_ports.h"

namespace test {

using namespace std::chrono_literals;

// An NMEA sentence with its checksum and line end.
inline std::string Sentence(std::string_view body) {
  return NmeaSentence(body);
}

// `text` padded with blanks to one block.
inline std::string Block(const std::string& text) {
  std::string block = text;
  block.resize(serial::kBlockSize, ' ');
  return block;
}

// The status text of block `number` of NumberedBlocks.
inline std::string BlockNumberText(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "B%06d", number);
  return text;
}

// `count` blocks whose status texts number them from `first` on: a block that is lost,
// torn or shifted shows in the texts painted.
inline std::string NumberedBlocks(int first, int count) {
  std::string stream;
  for (int i = first; i < first + count; ++i) {
    stream += Block(NmeaSentence("PQRVS," + BlockNumberText(i) + ",OK,4800,0000000001"));
  }
  return stream;
}
inline std::vector<std::string> BlockNumberTexts(int first, int count) {
  std::vector<std::string> texts;
  for (int i = first; i < first + count; ++i) texts.push_back(BlockNumberText(i));
  return texts;
}

class SerialFrameTest : public FrameTest {
 protected:
  SerialFrameTest() : link_(dir.File("COM8-link")) {
    PlugIn(box->devicePath());
    WriteSettingsFile("[Ports]\nCOM8=" + link_ + "\n");
    shell.onRepaint = [this] {
      // Only a received block paints without the background.
      if (frame && !frame->m_bRedrawBackground) blockStatuses.push_back(frame->m_strBoxStatus);
    };
  }
  ~SerialFrameTest() override { frame.reset(); }

  // Points COM8: at `devicePath`.
  void PlugIn(const std::string& devicePath) {
    std::filesystem::remove(link_);
    std::filesystem::create_symlink(devicePath, link_);
  }
  // The box and its device node go away. The pseudo-terminal's number may be handed to
  // another test's terminal at once, so the name that led to it goes too.
  void Unplug() {
    box.reset();
    std::filesystem::remove(link_);
  }
  // A new box on a new pseudo-terminal, plugged in where the old one was.
  void ReplaceBox() {
    box = std::make_unique<PtyPeer>();
    PlugIn(box->devicePath());
  }

  CMainFrame& StartOn(int baudRate = 19200) {
    CMainFrame& f = Start();
    f.m_strPortName = "COM8:";
    f.m_nBaudRate = baudRate;
    return f;
  }
  void Connect() { shell.SendCommand(res::kCmdConnect); }
  // CONNECT, and the G sentence taken off the line.
  void ConnectAndTakeG() {
    Connect();
    ASSERT_TRUE(frame->m_bConnected);
    ASSERT_EQ(box->Receive(8, 2s), "$PQRVC,G");
  }
  // Runs the UI thread until `count` blocks in all have been painted.
  bool RunUntilBlocks(std::size_t count, std::chrono::milliseconds timeout = 5s) {
    return shell.RunUntil([&] { return blockStatuses.size() >= count; }, timeout);
  }
  // Waits until the port holds at least `count` bytes unread (WaitUntilQueued); it does not
  // run the UI thread.
  bool LineHolds(int count, std::chrono::milliseconds timeout = 10s) {
    return WaitUntilQueued(*frame->m_hPort, count, timeout);
  }
  bool ReaderRunning() const { return frame->m_hReadThread && frame->m_hReadThread->Running(); }
  // Runs the UI thread until the reader has ended; false when it still runs after `timeout`.
  bool ReaderEnds(std::chrono::milliseconds timeout = 2s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ReaderRunning()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      shell.RunUntil([] { return false; }, 5ms);
    }
    return true;
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : shell.messages) texts.push_back(m.text);
    return texts;
  }

  std::unique_ptr<PtyPeer> box = std::make_unique<PtyPeer>();
  std::vector<std::string> blockStatuses;  // m_strBoxStatus at each block's paint

 private:
  std::string link_;
};

}  // namespace test
