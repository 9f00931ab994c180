// The program's end of kelvane-boxsim's line, spoken to in raw bytes: whole writes, and
// reads of a given count within a bound, as the debugger link and the loader use them.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/posix/posix_serial.h"
#include "support/boxsim_process.h"

namespace test {

inline const std::string kBoxsimProgram = std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim";

class BoxWire {
 public:
  using Clock = std::chrono::steady_clock;

  // Opens `path` at `baudRate`; check open().
  BoxWire(const std::string& path, int baudRate) {
    static platform::PosixSerialPorts ports;
    line_ = ports.Open(path);
    if (line_ && !line_->Configure(baudRate)) line_.reset();
  }
  bool open() const { return line_ != nullptr; }

  // A new rate, at once: what the box sent before is still there to read.
  bool SwitchRate(int baudRate) { return line_->Configure(baudRate); }
  // A new rate; what the box sent before it took the change up is thrown away.
  bool SetRate(int baudRate) {
    if (!SwitchRate(baudRate)) return false;
    ReadFor(std::chrono::milliseconds(100));
    return true;
  }
  // The debugger's rate, as the program sets it before its break: what the box sent before
  // is read away up to the break's 0x00, which kelvane-boxsim makes a set time after the
  // switch (a pseudo-terminal carries no break). What came before it, or nothing when no
  // 0x00 came within `timeout`.
  std::optional<std::string> SwitchToBreak(int baudRate,
                                           std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) {
    if (!SwitchRate(baudRate)) return std::nullopt;
    const auto until = Clock::now() + timeout;
    std::string before;
    while (Clock::now() < until) {
      const std::string byte = Read(1, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
      if (byte == std::string(1, '\0')) return before;
      before += byte;
    }
    return std::nullopt;
  }
  bool Write(const std::string& bytes) {
    return line_->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) == 0;
  }
  // What arrives until `count` bytes came or `timeout` passed.
  std::string Read(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) {
    std::string text;
    const auto until = Clock::now() + timeout;
    while (text.size() < count) {
      if (line_->WaitForInput(count - text.size(), until) == platform::SerialDevice::WaitResult::Failed) break;
      std::uint8_t buffer[4096];
      const long n = line_->Read(buffer, std::min(sizeof buffer, count - text.size()));
      if (n > 0) text.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
      if (Clock::now() >= until) break;
    }
    return text;
  }
  // Everything that arrives within `duration`.
  std::string ReadFor(std::chrono::milliseconds duration) { return Read(1u << 20, duration); }
  // One exchange: the whole command written, then `count` bytes read back.
  std::string Exchange(const std::string& command, std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) {
    return Write(command) ? Read(count, timeout) : std::string();
  }
  // The line has gone: the box hung up.
  bool HungUp(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
      if (line_->WaitForInput(1, until) == platform::SerialDevice::WaitResult::Failed) return true;
      std::uint8_t buffer[512];
      line_->Read(buffer, sizeof buffer);
    }
    return false;
  }

 private:
  std::unique_ptr<platform::SerialDevice> line_;
};

inline std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (const int v : values) text += static_cast<char>(v);
  return text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// kelvane-boxsim's log of what it received once it holds `size` bytes, or what it holds after
// `timeout`. The box writes it as it reads; a loaded machine may hold the box back a while.
inline std::string ReadLog(const std::filesystem::path& path, std::size_t size,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::string text = ReadFile(path);
  while (text.size() < size && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    text = ReadFile(path);
  }
  return text;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace test
