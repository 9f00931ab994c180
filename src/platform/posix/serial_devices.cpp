#include "platform/posix/serial_devices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The entries of `folder`, sorted by name; none when it cannot be read.
std::vector<fs::path> EntriesOf(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" names the adapter "FTDI FT232R USB UART
// A50285BI": the bus and the interface go, the underscores are spaces.
std::string AdapterName(std::string name) {
  for (const char* bus : {"usb-", "pci-", "platform-"}) {
    if (name.rfind(bus, 0) == 0) {
      name.erase(0, std::char_traits<char>::length(bus));
      break;
    }
  }
  if (const std::size_t interface = name.rfind("-if"); interface != std::string::npos && interface > 0) {
    name.erase(interface);
  }
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

// The number after `prefix` in `name` ("ttyUSB12": 12); -1 when the rest is no number.
long DeviceNumber(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.rfind(prefix, 0) != 0) return -1;
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 6 ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return -1;
  }
  return std::stol(digits);
}

}  // namespace

std::vector<SerialDeviceName> ListSerialDevices(const std::string& root) {
  const fs::path dev = fs::path(root) / "dev";
  std::vector<SerialDeviceName> devices;
  for (const fs::path& link : EntriesOf(dev / "serial" / "by-id")) {
    std::string description = AdapterName(link.filename().string());
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    if (!error) description += ", " + target.filename().string();
    devices.push_back({link.string(), description});
  }
  const std::vector<fs::path> nodes = EntriesOf(dev);
  for (const std::string prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    std::vector<std::pair<long, std::string>> kind;
    for (const fs::path& node : nodes) {
      const long number = DeviceNumber(node.filename().string(), prefix);
      if (number >= 0) kind.emplace_back(number, node.string());
    }
    std::sort(kind.begin(), kind.end());
    for (auto& [number, path] : kind) devices.push_back({std::move(path), {}});
  }
  return devices;
}

}  // namespace platform
