// What every system's serial device keeps beside the system's own state: its time-outs and
// the bytes read from the system ahead of the callers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/serial_device.h"

namespace platform {

// The time-outs, set and read from any thread.
class SharedTimeouts {
 public:
  // False, changing nothing, when any of them is negative.
  bool Set(const SerialTimeouts& timeouts);
  SerialTimeouts Get();

 private:
  std::mutex mutex_;
  SerialTimeouts timeouts_;
};

// Until when a read of `size` bytes waits for them; nothing when it takes what is queued.
std::optional<SerialDevice::Clock::time_point> ReadDeadline(const SerialTimeouts& timeouts, std::size_t size);
// Until when a write of `size` bytes may take.
SerialDevice::Clock::time_point WriteDeadline(const SerialTimeouts& timeouts, std::size_t size);

// How long a wait for the transmit queue to drain to `count` bytes pauses while it still
// holds `queued`: the time those bytes take at `baudRate`, within bounds that neither spin
// nor oversleep the drain.
std::chrono::microseconds DrainPause(std::size_t queued, std::size_t count, int baudRate);

// Bytes read from the system ahead of the callers, which they get first.
class BytesAside {
 public:
  std::size_t Size();
  // Moves at most `size` of them to `buffer`: the number moved.
  std::size_t Take(std::uint8_t* buffer, std::size_t size);
  // Runs `fill` with the bytes under the lock, so that bytes read by two threads at once
  // keep their order.
  template <typename Fill>
  auto Append(Fill fill) {
    std::lock_guard<std::mutex> lock(mutex_);
    return fill(bytes_);
  }

 private:
  std::mutex mutex_;
  std::deque<std::uint8_t> bytes_;
};

}  // namespace platform
