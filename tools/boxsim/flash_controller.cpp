/*
 * Models the controller as a small state machine: Write moves status_ through the unlock sequence
 * and starts the erase, and Read shows the result. No timer runs; an erase is just a stored end
 * time compared with the `now` each caller passes in.
 */
#include "flash_controller.h"

namespace boxsim {
namespace {
constexpr std::uint8_t kFirstKey = 0x73;
constexpr std::uint8_t kSecondKey = 0x8C;
constexpr std::uint8_t kMassErase = 0x63;
}  // namespace

void FlashController::Write(std::uint16_t address, std::uint8_t value, Clock::time_point now) {
  if (Erasing(now)) return;  // the controller takes nothing until the erase is done
  switch (address) {
    case kControl:
      // Written in turn, 0x73, 0x8C and 0x63 take the status from 0x00 to 0x01, 0x03 and the
      // erase.
      if (value == kMassErase && status_ == kUnlocked) {
        memory_.EraseAll();
        // The memory is blank at once; only the busy status lasts. With no erase time the end is
        // the largest time point, never reached.
        eraseEnd_ = eraseTime_ ? now + *eraseTime_ : Clock::time_point::max();
        status_ = kLocked;
      } else if (value == kSecondKey && status_ == kFirstKeyTaken) {
        status_ = kUnlocked;
      } else {
        // Any other value locks; the first key starts the sequence again.
        status_ = value == kFirstKey ? kFirstKeyTaken : kLocked;
      }
      break;
    case kPageSelect:
      pageSelect_ = value;
      break;
    case kFrequencyHigh:
      frequencyHigh_ = value;
      break;
    // Any other address lands here too, so callers check Owns first.
    default:
      frequencyLow_ = value;
      break;
  }
}

std::uint8_t FlashController::Read(std::uint16_t address, Clock::time_point now) const {
  switch (address) {
    case kControl:
      return Erasing(now) ? kMassErasing : status_;
    case kPageSelect:
      return pageSelect_;
    case kFrequencyHigh:
      return frequencyHigh_;
    default:
      return frequencyLow_;
  }
}

void FlashController::Reset() {
  status_ = kLocked;
  pageSelect_ = 0;
  frequencyHigh_ = 0;
  frequencyLow_ = 0;
}

}  // namespace boxsim
