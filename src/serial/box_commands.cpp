#include "serial/box_commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>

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

bool IsGoodReply(const std::uint8_t* reply, std::span<const std::uint8_t> sent) {
  if (reply[0] == '#' && reply[1] == '#') return true;
  // A command too short to be repeated is acknowledged by "##" alone.
  return sent.size() >= 7 && std::memcmp(reply, sent.data() + 3, 4) == 0;
}

}  // namespace

int SendBoxCommand(platform::SerialDevice& port, std::span<const std::uint8_t> bytes, bool awaitReply) {
  if (awaitReply) {
    // Bytes already queued would be taken for the reply; a single one left behind would
    // shift it by a byte and fail a good answer.
    const auto until = Clock::now() + kDrainTime;
    std::uint8_t scrap[kReplyLength];
    for (int queued = port.QueuedIn(); queued > 0 && Clock::now() < until; queued = port.QueuedIn()) {
      port.Read(scrap, std::min(static_cast<std::size_t>(queued), sizeof scrap));
    }
  }

  // A queue that never drains fails the exchange; a device that fails is left to the
  // write, which reports the system's error.
  const int queued = std::max(port.QueuedOut(), 0);
  if (!port.WaitForOutput(1, Clock::now() + kDrainTime + kPerByte * queued) && port.QueuedOut() >= 0) return 1;

  if (const int error = port.Write(bytes.data(), bytes.size()); error != 0) return error;
  if (!awaitReply) return 0;

  const auto until = Clock::now() + kReplyTime + kPerByte * (std::ssize(bytes) + kReplyLength);
  if (port.WaitForInput(kReplyLength, until) != platform::SerialDevice::WaitResult::Ready) return 1;
  std::uint8_t reply[kReplyLength];
  if (port.Read(reply, sizeof reply) != kReplyLength) return 1;
  return IsGoodReply(reply, bytes) ? 0 : 1;
}

}  // namespace serial
