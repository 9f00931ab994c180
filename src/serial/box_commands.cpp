// The box's command sentences: commands 120 and 176 and the G sentence, all through the
// one write routine with its acknowledgement rule.
#include "serial/box_commands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/main_frame.h"
#include "platform/c_locale.h"

namespace serial {
namespace {

using namespace std::chrono_literals;
using Clock = platform::SerialDevice::Clock;

// Bounds of the waits. A box at 2400 baud takes 4.2 ms a byte; 10 ms a byte leaves it more
// than twice that, and the 2 s of a reply leave its loader time to erase or program.
constexpr auto kPerByte = 10ms;
constexpr auto kDrainTime = 1s;
constexpr auto kReplyTime = 2s;
constexpr int kReplyLength = 6;

bool IsGoodReply(const std::uint8_t* reply, const std::uint8_t* data) {
  return (reply[0] == '#' && reply[1] == '#') || std::memcmp(reply, data + 3, 4) == 0;
}

}  // namespace

int SendBoxCommand(platform::SerialDevice& port, const std::uint8_t* data, int length, bool awaitReply) {
  if (length < 0) return EINVAL;

  if (awaitReply) {
    // Bytes already queued would be taken for the reply.
    const auto until = Clock::now() + kDrainTime;
    std::uint8_t scrap[kReplyLength];
    while (port.QueuedIn() > 1 && Clock::now() < until) port.Read(scrap, sizeof scrap);
  }

  // A queue that never drains fails the exchange; a device that fails is left to the
  // write, which reports the system's error.
  const int queued = std::max(port.QueuedOut(), 0);
  if (!port.WaitForOutput(1, Clock::now() + kDrainTime + kPerByte * queued) && port.QueuedOut() >= 0) return 1;

  if (const int error = port.Write(data, static_cast<std::size_t>(length)); error != 0) return error;
  if (!awaitReply) return 0;

  const auto until = Clock::now() + kReplyTime + kPerByte * (length + kReplyLength);
  if (port.WaitForInput(kReplyLength, until) != platform::SerialDevice::WaitResult::Ready) return 1;
  std::uint8_t reply[kReplyLength];
  if (port.Read(reply, sizeof reply) != kReplyLength) return 1;
  return IsGoodReply(reply, data) ? 0 : 1;
}

}  // namespace serial

int CMainFrame::SendBoxCommand(const std::uint8_t* data, int length, bool awaitReply) {
  return m_hPort ? serial::SendBoxCommand(*m_hPort, data, length, awaitReply) : EBADF;
}

void CMainFrame::SendBoxSentence(const char* sentence) {
  const int result = SendBoxCommand(reinterpret_cast<const std::uint8_t*>(sentence), 8, false);
  if (result != 0) ShowMessage(platform::FormatC("Unable to write to serial port: code =%d", result), "Error");
}

void CMainFrame::OnBoxCommandN() {
  if (!m_bConnected) return;
  SendBoxSentence("$PQRVC,N");
  m_bRedrawBackground = true;
  RepaintWindow();
}

void CMainFrame::OnBoxCommandS() {
  if (!m_bConnected) return;
  SendBoxSentence("$PQRVC,S");
  m_bRedrawBackground = true;
  RepaintWindow();
}

void CMainFrame::SendBoxCommandG() {
  if (m_bConnected) SendBoxSentence("$PQRVC,G");
}
