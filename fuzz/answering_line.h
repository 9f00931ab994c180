// A serial line for the fuzz targets whose far end answers from the fuzzer's input: each
// write is answered by a length byte of the input and that many bytes after it, behind the
// echo of what was written when the line echoes. What the input does not hold never comes,
// and no wait waits: what is not queued now counts as late.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/serial_device.h"

namespace fuzz {

class AnsweringLine final : public platform::SerialDevice {
 public:
  AnsweringLine(const std::uint8_t* data, std::size_t size, bool echo) : data_(data), size_(size), echo_(echo) {}

  int writes = 0;

  bool Configure(int) override { return true; }
  bool SetTimeouts(const platform::SerialTimeouts&) override { return true; }
  bool SetRts(bool) override { return true; }
  bool SetBreak(bool) override { return true; }
  int QueuedIn() override { return static_cast<int>(queue_.size()); }
  int QueuedOut() override { return 0; }
  long Read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t n = 0;
    for (; n < size && !queue_.empty(); ++n) {
      buffer[n] = queue_.front();
      queue_.pop_front();
    }
    return static_cast<long>(n);
  }
  int Write(const std::uint8_t* data, std::size_t size) override {
    ++writes;
    if (echo_) queue_.insert(queue_.end(), data, data + size);
    if (next_ < size_) {
      const std::size_t length = data_[next_++];
      for (std::size_t i = 0; i < length && next_ < size_; ++i) queue_.push_back(data_[next_++]);
    }
    return 0;
  }
  WaitResult WaitForInput(std::size_t count, Clock::time_point) override {
    return queue_.size() >= count ? WaitResult::Ready : WaitResult::TimedOut;
  }
  WaitResult Rest(Clock::time_point) override { return WaitResult::TimedOut; }
  bool WaitForOutput(std::size_t, Clock::time_point) override { return true; }
  bool HungUp() override { return false; }
  void Wake() override {}
  void Interrupt() override {}
  void ClearInterrupt() override {}
  bool SetLowLatency(bool) override { return false; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  bool echo_;
  std::deque<std::uint8_t> queue_;
};

}  // namespace fuzz
