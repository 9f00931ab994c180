// The port names of the COM setting, and the devices they stand for by default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The device name of port index `comPort` ("COM1:" to "COM11:"); empty outside 0 to 10.
std::string PortName(std::int32_t comPort);
// n of a port name "COMn:" (1 to 11, written plainly); nothing for any other name.
std::optional<int> PortNumber(const std::string& portName);
// Whether `name` is a device's path rather than a port name: it holds a '/' (on Windows
// also a '\\', as \\.\COM12 does).
bool IsDevicePath(const std::string& name);
// The device of COMn: when the [Ports] group does not map it: /dev/ttyS(n-1), on Windows
// \\.\COMn.
std::string DefaultDevicePath(int portNumber);

}  // namespace platform
