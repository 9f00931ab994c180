// The on-chip-debugger link: the open serial port switched to 57600 baud, on which every
// byte sent comes back as an echo ahead of the debugger's answer. Its command sequences
// are constant tables that one loop runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "flash/hex_record.h"
#include "flash/ocd_prompts.h"
#include "platform/serial_device.h"

namespace flash {

inline constexpr int kOcdBaudRate = 57600;
// The link's first setting failed: SAVE without an open port shows it too.
inline constexpr char kTimeoutsMessage[] = "Unable to set the time-out parameters";
// A program write carries at most this many data bytes (a record's line holds no more).
inline constexpr std::size_t kMaxProgramWrite = 23;

// Which setting the link changes first when it opens: FLASH sets the rate first, SAVE
// the time-outs.
enum class LinkSetupOrder { RateFirst, TimeoutsFirst };
enum class LinkAnswer { Yes, No, Failed };

// One block read back: the echoed address and size bytes, then the 16 data bytes.
struct ProgramBlockReadBack {
  std::uint8_t addressHigh = 0;
  std::uint8_t addressLow = 0;
  std::uint8_t size = 0;
  DumpBlock data{};
};

// Called with the chip's CRC (high byte first on the wire) once it has been shown.
using CrcHandler = std::function<void(std::uint16_t chipCrc)>;

// "FLASH CRC: %2d%2d" and "OCD VERSION: %d.%d" of two read-back bytes, each taken as a
// signed 8-bit number.
std::string FlashCrcText(std::uint8_t high, std::uint8_t low);
std::string OcdVersionText(std::uint8_t major, std::uint8_t minor);

class OcdLink {
 public:
  // `port` is the open line or null (then the link fails at its first setting);
  // `lineBaudRate` is the rate it is put back to.
  OcdLink(platform::SerialDevice* port, int lineBaudRate, Prompts& prompts);

  // Writes the first `n` bytes of `buffer`, waits until they have left, and reads `m`
  // bytes back into `buffer` from its start within 100 ms + 1 ms per byte. 0 when all m
  // came; the system's error code of a failed write; 1 for a short or late answer.
  int OcdExchange(std::uint8_t* buffer, std::size_t n, std::size_t m);

  // 57600 baud and the link time-outs in `order`, the queues emptied, then `question`
  // asked with the line held in break. No puts the baud rate back.
  LinkAnswer OcdOpenLink(const std::string& question, LinkSetupOrder order);
  // Halts the chip in debug mode and shows the debugger's revision.
  bool OcdEnterDebug();
  // Opens the link ("Erase and Flash Data?"), enters debug mode, mass-erases the flash
  // and unlocks it for programming. False after No or a failure (already shown).
  bool OcdPrepareFlash();
  // One program write of 1 to 23 bytes at `address`; the caller reports a failure.
  bool OcdWriteProgram(std::uint16_t address, std::span<const std::uint8_t> data);
  // The 16 bytes at `address`; nothing after a failure (already shown).
  std::optional<ProgramBlockReadBack> OcdReadProgram(std::uint16_t address);
  // The closings: lock, the CRC shown and handed to `onCrc`, debug mode left, the baud
  // rate put back. False when a step failed (already shown); the rest is then skipped.
  bool OcdCloseAfterFlash(const CrcHandler& onCrc);
  bool OcdCloseAfterSave(const CrcHandler& onCrc);
  // Debug mode left and the line's own baud rate back, whatever the chip answers: a run
  // stopped on request.
  void OcdLeaveDebug();
  // The line's own baud rate again; false when the port refuses it.
  bool OcdRestoreBaud();
  // The line was set to the link's rate and has not been put back since.
  bool AtLinkRate() const { return atLinkRate_; }

  struct Step;

 private:
  // Runs one command sequence; false after a step failed (its message shown).
  bool RunSequence(std::span<const Step> steps, const CrcHandler* onCrc);
  bool RunStep(const Step& step, const CrcHandler* onCrc);
  bool PollUntilErased(const Step& step, std::uint8_t* buffer);
  void EmptyReceiveQueue();

  platform::SerialDevice* port_;
  int lineBaudRate_;
  Prompts& prompts_;
  bool atLinkRate_ = false;
};

}  // namespace flash
