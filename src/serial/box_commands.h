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

// Writes `bytes` to the box once the transmit queue has drained. With `awaitReply` it
// then waits for a 6-byte reply, which is good when it begins "##" or repeats bytes 3 to
// 6 of `bytes`. Returns 0, the system error code of a failed write, or 1 for a queue that
// never drains or a bad or missing reply.
int SendBoxCommand(platform::SerialDevice& device, std::span<const std::uint8_t> bytes, bool awaitReply);

}  // namespace serial
