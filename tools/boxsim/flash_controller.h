// The chip's flash controller as its registers show it: locked until the two unlock
// values are written in turn, a mass erase that reads busy for a while and locks again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "program_memory.h"

namespace boxsim {

class FlashController {
 public:
  using Clock = std::chrono::steady_clock;
  // Register-file addresses.
  static constexpr std::uint16_t kControl = 0xFF8;  // control when written, status when read
  static constexpr std::uint16_t kPageSelect = 0xFF9;
  static constexpr std::uint16_t kFrequencyHigh = 0xFFA;
  static constexpr std::uint16_t kFrequencyLow = 0xFFB;

  // `eraseTime` empty: a mass erase never ends.
  FlashController(ProgramMemory& memory, std::optional<Clock::duration> eraseTime)
      : memory_(memory), eraseTime_(eraseTime) {}

  static bool Owns(std::uint16_t address) { return address >= kControl && address <= kFrequencyLow; }
  void Write(std::uint16_t address, std::uint8_t value, Clock::time_point now);
  std::uint8_t Read(std::uint16_t address, Clock::time_point now) const;
  // Programming reaches the flash only now.
  bool Unlocked(Clock::time_point now) const { return !Erasing(now) && status_ == kUnlocked; }
  // What a chip reset does to the controller.
  void Reset();

 private:
  // Status values.
  static constexpr std::uint8_t kLocked = 0x00;
  static constexpr std::uint8_t kFirstKeyTaken = 0x01;
  static constexpr std::uint8_t kUnlocked = 0x03;
  static constexpr std::uint8_t kMassErasing = 0x20;

  bool Erasing(Clock::time_point now) const { return eraseEnd_ && now < *eraseEnd_; }

  ProgramMemory& memory_;
  std::optional<Clock::duration> eraseTime_;
  std::uint8_t status_ = kLocked;
  std::uint8_t pageSelect_ = 0;
  std::uint8_t frequencyHigh_ = 0;
  std::uint8_t frequencyLow_ = 0;
  std::optional<Clock::time_point> eraseEnd_;
};

}  // namespace boxsim
