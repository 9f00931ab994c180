// kelvane-boxsim with a program memory of its own, for the firmware service's tests and
// benchmarks: the image it starts from, what it logged and the debugger traffic expected.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/boxsim_process.h"
#include "support/temp_dir.h"

namespace test {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 64 KB, different in every record.
inline std::vector<std::uint8_t> SampleProgramMemory() {
  std::vector<std::uint8_t> memory(0x10000);
  std::uint32_t seed = 2024;
  for (auto& byte : memory) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  return memory;
}

class FlashBox {
 public:
  // The box started with SampleProgramMemory() as its flash, logging what it receives.
  explicit FlashBox(const std::vector<std::string>& options = {}) : memory(SampleProgramMemory()) {
    std::ofstream(image(), std::ios::binary).write(reinterpret_cast<const char*>(memory.data()), 0x10000);
    std::vector<std::string> all = {"--flash-image", image(), "--log", log(), "--event-log", eventLog()};
    all.insert(all.end(), options.begin(), options.end());
    process = std::make_unique<BoxsimProcess>(std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim", all, dir.path());
  }

  bool started() const { return process->started(); }
  const std::string& devicePath() const { return process->devicePath(); }
  std::string image() const { return dir.File("flash.bin"); }
  std::string log() const { return dir.File("received.log"); }
  std::string Received() const { return ReadWholeFile(log()); }
  // Its rate changes, command sentences and injected faults, a line each.
  std::string eventLog() const { return dir.File("events.log"); }
  std::string Events() const { return ReadWholeFile(eventLog()); }

  TempDir dir;
  std::vector<std::uint8_t> memory;
  std::unique_ptr<BoxsimProcess> process;
};

// The debugger commands a SAVE sends, in order: debug entry, then a block read per 16
// bytes up to `blocks`, then, for a whole dump, the closing.
inline std::string SaveRequests(int blocks = 4096, bool closing = true) {
  std::string bytes("\x80\x05\x05\x04\x80\x05\x04\x81\x05\x00", 10);
  for (int block = 0; block < blocks; ++block) {
    const int address = block * 16;
    bytes += std::string{'\x0B', static_cast<char>(address >> 8), static_cast<char>(address & 0xFF), '\x00', '\x10'};
  }
  if (closing) bytes += std::string("\x08\x0F\xF8\x01\x00\x0E\x05\x04\x00", 9);
  return bytes;
}

}  // namespace test
