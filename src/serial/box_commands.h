// The box's command sentences and the one write routine with its acknowledgement rule.
#pragma once

#include <cstdint>
#include <span>

#include "platform/serial_device.h"

namespace serial {

// The sentences of the tool bar's two buttons and the one sent after connecting.
inline constexpr char kBoxNextPage[] = "$PQRVC,N";
inline constexpr char kBoxSetDisplay[] = "$PQRVC,S";
inline constexpr char kBoxCommandG[] = "$PQRVC,G";

// How a write to the box ended.
struct BoxWrite {
  enum class Outcome { Done, QueueStuck, WriteFailed, NoReply, WrongReply };
  Outcome outcome = Outcome::Done;
  int systemError = 0;  // WriteFailed: the system's error code

  bool ok() const { return outcome == Outcome::Done; }
};

// Writes `bytes` to the box once the transmit queue has drained. With `awaitReply` it
// then waits for a 6-byte reply, which is good when it begins "##" or repeats bytes 3 to
// 6 of `bytes`.
BoxWrite WriteToBox(platform::SerialDevice& device, std::span<const std::uint8_t> bytes, bool awaitReply);

// WriteToBox as an integer: 0, the system error code of a failed write, or 1 for a queue
// that never drains or a bad or missing reply.
int SendBoxCommand(platform::SerialDevice& device, std::span<const std::uint8_t> bytes, bool awaitReply);

// Before an acknowledged write that follows bytes written without one: waits, at most a
// second in all, for the transmit queue to drain and then for the box to fall quiet for a
// few character times at `baudRate`, taking what it sends meanwhile. Sentences the box sent
// before it acted on those bytes are then not taken for the reply.
void SettleBeforeReply(platform::SerialDevice& device, int baudRate);

// Waits as long as SendBoxCommand would for the reply to a write of `sentBytes` bytes sent
// without awaiting one, a reply that begins "##", and takes it off the line with all that
// came before it (the last of the box's sentences). False when no whole reply came.
bool TakeHashReply(platform::SerialDevice& device, std::size_t sentBytes);

}  // namespace serial
