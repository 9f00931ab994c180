// The chip's on-chip debugger at the far end of the single debug wire: every byte the
// program sends comes back as its echo, and a whole command is followed by its reply.
// The subset served: synchronise, revision, debug control, registers (with the flash
// controller), program memory and its CRC.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "event_log.h"
#include "flash_controller.h"
#include "program_memory.h"

namespace boxsim {

// Faults the debugger can show, for tests of the program's side.
struct DebuggerFaults {
  bool silent = false;     // nothing comes back, not even the echo: no cable
  long shortAt = 0;        // the answer of this exchange (from 1 at the sync) lacks its last byte; 0: none
  bool badStatus = false;  // the control read after "enter debug mode" echoes wrong and reads not 0x80
  std::optional<std::uint16_t> corruptRead;  // a program-memory read shows this byte inverted
};

class OnChipDebugger {
 public:
  using Clock = std::chrono::steady_clock;
  using Bytes = std::vector<std::uint8_t>;

  OnChipDebugger(ProgramMemory& memory, std::optional<Clock::duration> eraseTime, const DebuggerFaults& faults,
                 EventLog& events)
      : memory_(memory), flash_(memory, eraseTime), faults_(faults), events_(events) {}

  // The line has just come to the debugger's rate, after a break: the debugger waits for
  // the sync and counts exchanges from 1 again.
  void StartSession();
  // Whether `byte`, received at the debugger's rate, is the debugger's: from the sync on.
  // Bytes before it were sent at the old rate, and the box reads them as such.
  bool Takes(std::uint8_t byte);
  // One byte from the program; what the wire carries back goes to `out`.
  void Receive(std::uint8_t byte, Clock::time_point now, std::string& out);

 private:
  struct Command;
  static const Command kCommands[];

  // "exchange N <what>: <its command bytes>" in the event log.
  void LogFault(const char* what) const;
  bool InDebugMode() const { return (control_ & kDebugMode) != 0; }
  void WriteRegister(std::uint16_t address, std::uint8_t value, Clock::time_point now);
  std::uint8_t ReadRegister(std::uint16_t address, Clock::time_point now) const;
  std::uint8_t ReadMemory(std::uint16_t address) const;

  std::string ReadRevision(Clock::time_point now);
  std::string WriteControl(Clock::time_point now);
  std::string ReadControl(Clock::time_point now);
  std::string WriteRegisters(Clock::time_point now);
  std::string ReadRegisters(Clock::time_point now);
  std::string WriteProgram(Clock::time_point now);
  std::string ReadProgram(Clock::time_point now);
  std::string ReadCrc(Clock::time_point now);
  std::string Synchronise(Clock::time_point) { return {}; }

  static constexpr std::uint8_t kDebugMode = 0x80;
  static constexpr std::uint8_t kChipReset = 0x01;

  ProgramMemory& memory_;
  FlashController flash_;
  DebuggerFaults faults_;
  std::array<std::uint8_t, 4096> registers_{};
  std::uint8_t control_ = 0;  // the debug control register
  Bytes command_;             // the command being received, from its first byte
  const Command* current_ = nullptr;
  EventLog& events_;
  bool synced_ = false;
  long exchanges_ = 0;
  bool afterEnterDebug_ = false;  // the last command was "04 80"
};

}  // namespace boxsim
