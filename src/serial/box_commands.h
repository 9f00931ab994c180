// The one write routine to the box, with its acknowledgement rule.
#pragma once

#include <cstdint>

#include "platform/serial_device.h"

namespace serial {

// Writes `length` bytes at `data` to the box once the transmit queue has drained. With
// `awaitReply` it then waits, within a bound, for a 6-byte reply, which is good when it
// begins "##" or repeats the 4 bytes at data + 3 (those must be readable). Returns 0, the
// system error code of a failed write, or 1 for a queue that never drains or a bad or
// missing reply.
int SendBoxCommand(platform::SerialDevice& device, const std::uint8_t* data, int length, bool awaitReply);

}  // namespace serial
