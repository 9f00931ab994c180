/*
 * Computes deadlines for reads and writes and pauses for draining, and keeps two mutex-guarded
 * holders that threads may share. The time-outs are handed out as a whole copy, so a deadline
 * worked out from it mixes no old and new values. Bytes set aside leave from the front of their
 * queue.
 */
#include "platform/serial_device_parts.h"

#include <algorithm>

namespace platform {

bool SharedTimeouts::Set(const SerialTimeouts& timeouts) {
  const std::chrono::milliseconds zero{0};
  if (timeouts.readPerByte < zero || timeouts.readConstant < zero || timeouts.writePerByte < zero ||
      timeouts.writeConstant < zero) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  timeouts_ = timeouts;
  return true;
}

SerialTimeouts SharedTimeouts::Get() {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeouts_;
}

std::optional<SerialDevice::Clock::time_point> ReadDeadline(const SerialTimeouts& timeouts, std::size_t size) {
  if (size == 0 || (timeouts.readConstant.count() == 0 && timeouts.readPerByte.count() == 0)) return std::nullopt;
  return SerialDevice::Clock::now() + timeouts.readConstant + timeouts.readPerByte * static_cast<long>(size);
}

SerialDevice::Clock::time_point WriteDeadline(const SerialTimeouts& timeouts, std::size_t size) {
  return SerialDevice::Clock::now() + timeouts.writeConstant + timeouts.writePerByte * static_cast<long>(size);
}

std::size_t BytesAside::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size();
}

std::size_t BytesAside::Take(std::uint8_t* buffer, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Count, copy and removal happen under one lock, so two readers cannot get the same byte; an
  // empty queue yields 0.
  const std::size_t done = std::min(size, bytes_.size());
  std::copy_n(bytes_.begin(), done, buffer);
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(done));
  return done;
}

std::chrono::microseconds DrainPause(std::size_t queued, std::size_t count, int baudRate) {
  constexpr std::chrono::microseconds kFinest{200};
  constexpr std::chrono::microseconds kCoarsest{100'000};
  // Ten bits per byte on the line (8N1), in microseconds: 1041 at 9600 baud, so 50 bytes too many
  // pause about 52 ms and 100 are capped at 100 ms.
  const std::chrono::microseconds byteTime(10'000'000 / std::max(baudRate, 1));
  return std::clamp(byteTime * static_cast<long>(queued > count ? queued - count : 0), kFinest, kCoarsest);
}

}  // namespace platform
