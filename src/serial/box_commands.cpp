#include "serial/box_commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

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
// Quiet for this many characters, and never less than the 16 ms in which a USB serial
// adapter hands on what it has received, and some to spare for a loaded machine.
constexpr int kQuietCharacters = 10;
constexpr auto kQuietAtLeast = 50ms;
constexpr auto kSettleTime = 1s;

bool IsGoodReply(const std::uint8_t* reply, std::span<const std::uint8_t> sent) {
  if (reply[0] == '#' && reply[1] == '#') return true;
  // A command too short to be repeated is acknowledged by "##" alone.
  return sent.size() >= 7 && std::memcmp(reply, sent.data() + 3, 4) == 0;
}

// The reply to a write of `sentBytes` bytes is due before this.
Clock::time_point ReplyDeadline(std::size_t sentBytes) {
  return Clock::now() + kReplyTime + kPerByte * (static_cast<int>(sentBytes) + kReplyLength);
}

}  // namespace

BoxWrite WriteToBox(platform::SerialDevice& port, std::span<const std::uint8_t> bytes, bool awaitReply) {
  using Outcome = BoxWrite::Outcome;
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
  if (!port.WaitForOutput(1, Clock::now() + kDrainTime + kPerByte * queued) && port.QueuedOut() >= 0) {
    return {Outcome::QueueStuck};
  }

  if (const int error = port.Write(bytes.data(), bytes.size()); error != 0) return {Outcome::WriteFailed, error};
  if (!awaitReply) return {};

  if (port.WaitForInput(kReplyLength, ReplyDeadline(bytes.size())) != platform::SerialDevice::WaitResult::Ready) {
    return {Outcome::NoReply};
  }
  std::uint8_t reply[kReplyLength];
  if (port.Read(reply, sizeof reply) != kReplyLength) return {Outcome::NoReply};
  return IsGoodReply(reply, bytes) ? BoxWrite{} : BoxWrite{Outcome::WrongReply};
}

int SendBoxCommand(platform::SerialDevice& port, std::span<const std::uint8_t> bytes, bool awaitReply) {
  const BoxWrite written = WriteToBox(port, bytes, awaitReply);
  if (written.ok()) return 0;
  return written.outcome == BoxWrite::Outcome::WriteFailed ? written.systemError : 1;
}

void SettleBeforeReply(platform::SerialDevice& port, int baudRate) {
  const auto until = Clock::now() + kSettleTime;
  port.WaitForOutput(0, until);
  const auto characters = std::chrono::microseconds(10'000'000LL * kQuietCharacters / std::max(baudRate, 1));
  const Clock::duration quiet = std::max<Clock::duration>(kQuietAtLeast, characters);
  std::uint8_t scrap[64];
  while (Clock::now() < until &&
         port.WaitForInput(1, std::min(until, Clock::now() + quiet)) == platform::SerialDevice::WaitResult::Ready) {
    if (port.Read(scrap, std::min(static_cast<std::size_t>(std::max(port.QueuedIn(), 1)), sizeof scrap)) < 0) return;
  }
}

bool TakeHashReply(platform::SerialDevice& port, std::size_t sentBytes) {
  const auto until = ReplyDeadline(sentBytes);
  // What came from the first "#" that may open the reply.
  std::string seen;
  while (true) {
    const std::size_t mark = seen.find("##");
    if (mark != std::string::npos && seen.size() >= mark + kReplyLength) return true;
    // The rest of a reply that has begun; else whatever comes next.
    const std::size_t wanted = mark == std::string::npos ? 1 : mark + kReplyLength - seen.size();
    if (port.WaitForInput(wanted, until) != platform::SerialDevice::WaitResult::Ready) return false;
    std::uint8_t bytes[64];
    const long read = port.Read(bytes, std::min(sizeof bytes, static_cast<std::size_t>(std::max(port.QueuedIn(), 1))));
    if (read <= 0) return false;
    seen.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(read));
    if (seen.find("##") == std::string::npos) seen.erase(0, std::min(seen.size(), seen.rfind('#')));
  }
}

}  // namespace serial
