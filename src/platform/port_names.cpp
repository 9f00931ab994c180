/*
 * Converts between port indexes, names and numbers through one table, and recognises or builds the
 * device paths used in place of names.
 */
#include "platform/port_names.h"

#include <array>

namespace platform {
namespace {

// The position is the port index, one below the number in the name: entry 3 is COM4:.
constexpr std::array<const char*, 11> kPortNames = {
    "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "COM9:", "COM10:", "COM11:"};

}  // namespace

std::string PortName(std::int32_t comPort) {
  // Compared as unsigned, so a negative index names no port either.
  const auto index = static_cast<std::uint32_t>(comPort);
  return index < kPortNames.size() ? std::string(kPortNames[index]) : std::string();
}

std::optional<int> PortNumber(const std::string& portName) {
  for (std::size_t i = 0; i < kPortNames.size(); ++i) {
    // The whole string must match, case and colon included: COM1 and com1: find nothing.
    if (portName == kPortNames[i]) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

bool IsDevicePath(const std::string& name) {
#ifdef _WIN32
  return name.find_first_of("/\\") != std::string::npos;
#else
  return name.find('/') != std::string::npos;
#endif
}

std::string DefaultDevicePath(int portNumber) {
#ifdef _WIN32
  return "\\\\.\\COM" + std::to_string(portNumber);
#else
  // ttyS devices count from 0, so port 1 gives /dev/ttyS0.
  return "/dev/ttyS" + std::to_string(portNumber - 1);
#endif
}

}  // namespace platform
