/*
 * Assembles debug commands from single bytes and carries them out on simulated registers, flash
 * controller and program memory. Receive looks the first byte up in a table that gives the
 * command's length and handler, echoes bytes until the command is whole, then sends the last echo
 * together with the handler's reply. Handlers take their arguments from command_, which is cleared
 * only after the fault checks and the log have used it. Takes and StartSession keep the sync state
 * apart from this, and Receive does not consult it.
 */
#include "on_chip_debugger.h"

#include <cstdio>

namespace boxsim {
namespace {

using Bytes = OnChipDebugger::Bytes;

constexpr std::uint8_t kSync = 0x80;
constexpr std::uint8_t kRevision[] = {0x01, 0x02};
constexpr std::uint8_t kReadControl = 0x05;
constexpr std::uint8_t kWriteControl = 0x04;

std::size_t NoData(const Bytes&) {
  return 0;
}
// Register writes: address high, address low, count.
std::size_t RegisterData(const Bytes& c) {
  return c[3];
}
// Program writes: address high, address low, size high, size low.
std::size_t ProgramData(const Bytes& c) {
  // Big-endian: 02 00 gives 512.
  return static_cast<std::size_t>(c[3] << 8 | c[4]);
}
std::uint16_t Address(const Bytes& c) {
  return static_cast<std::uint16_t>(c[1] << 8 | c[2]);
}
// Wraps within 12 bits, so the index stays inside the 4096 registers: address 0F FF with offset 1
// gives 0x000.
std::uint16_t RegisterAddress(const Bytes& c, std::size_t offset) {
  return static_cast<std::uint16_t>((((c[1] & 0x0F) << 8 | c[2]) + offset) & 0xFFF);
}

}  // namespace

struct OnChipDebugger::Command {
  std::uint8_t code;
  std::size_t header;  // bytes after the code before any data
  // Called only once the header is in, since it reads the count from there.
  std::size_t (*data)(const Bytes& command);
  std::string (OnChipDebugger::*run)(Clock::time_point now);
};

// The read commands carry a count too but list NoData, because their count sizes the reply and no
// bytes follow the header.
const OnChipDebugger::Command OnChipDebugger::kCommands[] = {
    {kSync, 0, NoData, &OnChipDebugger::Synchronise},
    {0x00, 0, NoData, &OnChipDebugger::ReadRevision},
    {kWriteControl, 1, NoData, &OnChipDebugger::WriteControl},
    {kReadControl, 0, NoData, &OnChipDebugger::ReadControl},
    {0x08, 3, RegisterData, &OnChipDebugger::WriteRegisters},
    {0x09, 3, NoData, &OnChipDebugger::ReadRegisters},
    {0x0A, 4, ProgramData, &OnChipDebugger::WriteProgram},
    {0x0B, 4, NoData, &OnChipDebugger::ReadProgram},
    {0x0E, 0, NoData, &OnChipDebugger::ReadCrc},
};

// Debug mode, the registers and the flash controller's state carry over into the new session.
void OnChipDebugger::StartSession() {
  command_.clear();
  current_ = nullptr;
  synced_ = false;
  exchanges_ = 0;
  afterEnterDebug_ = false;
}

bool OnChipDebugger::Takes(std::uint8_t byte) {
  synced_ = synced_ || byte == kSync;
  return synced_;
}

void OnChipDebugger::Receive(std::uint8_t byte, Clock::time_point now, std::string& out) {
  // Dropped before it is stored, so a silent debugger counts no exchanges either.
  if (faults_.silent) return;
  command_.push_back(byte);
  // Only the first byte selects; a later data byte may equal a command code without harm.
  if (current_ == nullptr) {
    for (const Command& command : kCommands) {
      if (command.code == byte) current_ = &command;
    }
  }
  // A byte that starts no known command is only echoed, and counts as an exchange.
  const bool complete = current_ == nullptr || (command_.size() > current_->header &&
                                                command_.size() == 1 + current_->header + current_->data(command_));
  // For 0A 00 10 00 02 the header ends at five bytes and the size is 2, so the command is whole at
  // 1 + 4 + 2 = 7 bytes.
  if (!complete) {
    out += static_cast<char>(byte);
    return;
  }
  ++exchanges_;
  std::string answer = static_cast<char>(byte) + (current_ != nullptr ? (this->*current_->run)(now) : std::string());
  // Replaces the echo as well as the status. afterEnterDebug_ still describes the previous command
  // here, as it is updated further down.
  if (faults_.badStatus && afterEnterDebug_ && command_[0] == kReadControl) {
    answer = {'\xFA', '\x00'};
    LogFault("answered a wrong status");
  }
  // Exchanges count from 1, so a shortAt of 0 matches none. Without a reply, the byte lost is the
  // last echo.
  if (exchanges_ == faults_.shortAt && !answer.empty()) {
    answer.pop_back();
    LogFault("answered one byte short");
  }
  out += answer;
  afterEnterDebug_ = command_.size() == 2 && command_[0] == kWriteControl && command_[1] == kDebugMode;
  command_.clear();
  current_ = nullptr;
}

void OnChipDebugger::LogFault(const char* what) const {
  std::string line = "exchange " + std::to_string(exchanges_) + " " + what + ":";
  for (const std::uint8_t byte : command_) {
    // A space, two digits and the terminating null fill it exactly.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", byte);
    line += hex;
  }
  events_.Write(line);
}

void OnChipDebugger::WriteRegister(std::uint16_t address, std::uint8_t value, Clock::time_point now) {
  if (FlashController::Owns(address)) {
    flash_.Write(address, value, now);
  } else {
    registers_[address] = value;
  }
}

std::uint8_t OnChipDebugger::ReadRegister(std::uint16_t address, Clock::time_point now) const {
  return FlashController::Owns(address) ? flash_.Read(address, now) : registers_[address];
}

std::uint8_t OnChipDebugger::ReadMemory(std::uint16_t address) const {
  const std::uint8_t value = memory_.Read(address);
  // An empty corruptRead equals no address. The CRC comes straight from memory_, so this fault
  // does not alter it.
  return faults_.corruptRead == address ? static_cast<std::uint8_t>(~value) : value;
}

std::string OnChipDebugger::ReadRevision(Clock::time_point) {
  return std::string(std::begin(kRevision), std::end(kRevision));
}

std::string OnChipDebugger::WriteControl(Clock::time_point) {
  const std::uint8_t value = command_[1];
  // Writing 0x81 resets the flash controller and leaves 0x80, debug mode on; registers_ keeps its
  // contents.
  if ((value & kChipReset) != 0) flash_.Reset();
  control_ = static_cast<std::uint8_t>(value & ~kChipReset);  // the reset bit clears itself
  return {};
}

std::string OnChipDebugger::ReadControl(Clock::time_point) {
  return std::string(1, static_cast<char>(control_));
}

// Memory and registers answer only in debug mode: writes are lost and reads give 0xFF.
std::string OnChipDebugger::WriteRegisters(Clock::time_point now) {
  if (!InDebugMode()) return {};
  for (std::size_t i = 0; i < RegisterData(command_); ++i)
    WriteRegister(RegisterAddress(command_, i), command_[4 + i], now);
  return {};
}

std::string OnChipDebugger::ReadRegisters(Clock::time_point now) {
  std::string reply;
  // The mode is tested per byte, so the reply has its full length in either case.
  for (std::size_t i = 0; i < RegisterData(command_); ++i)
    reply += static_cast<char>(InDebugMode() ? ReadRegister(RegisterAddress(command_, i), now) : 0xFF);
  return reply;
}

std::string OnChipDebugger::WriteProgram(Clock::time_point now) {
  // The data bytes have already been received and echoed by now, so a refused write keeps the
  // command framing intact.
  if (!InDebugMode() || !flash_.Unlocked(now)) return {};
  for (std::size_t i = 0; i < ProgramData(command_); ++i)
    memory_.Program(static_cast<std::uint16_t>(Address(command_) + i), command_[5 + i]);
  return {};
}

std::string OnChipDebugger::ReadProgram(Clock::time_point) {
  std::string reply;
  for (std::size_t i = 0; i < ProgramData(command_); ++i)
    reply += static_cast<char>(InDebugMode() ? ReadMemory(static_cast<std::uint16_t>(Address(command_) + i)) : 0xFF);
  return reply;
}

std::string OnChipDebugger::ReadCrc(Clock::time_point) {
  // High byte first; outside debug mode both bytes are 0xFF, like other refused reads.
  const std::uint16_t crc = InDebugMode() ? memory_.Crc() : 0xFFFF;
  return {static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}

}  // namespace boxsim
