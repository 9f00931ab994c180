// The serial devices a port can be mapped to, as the port picker lists them.
#pragma once

#include <string>
#include <vector>

#include "platform/serial_device.h"

namespace platform {

// The serial devices under `root` ("/" on the running system): the names in
// dev/serial/by-id first, each with its adapter's name and the device it leads to, then the
// ttyUSB, ttyACM and ttyS devices that exist, each kind in the order of its numbers.
std::vector<SerialDeviceName> ListSerialDevices(const std::string& root);

}  // namespace platform
