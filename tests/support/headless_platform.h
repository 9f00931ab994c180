// A complete platform without Qt for fuzz targets and benchmarks: the scripted shell, the
// test clock, the embedded bitmaps, settings kept in memory and the real serial devices.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/posix/posix_serial.h"
#include "platform/posix/thread_priority.h"
#include "support/test_platform.h"

namespace test {

class MemorySettingsStore final : public platform::SettingsStore {
 public:
  std::map<std::string, std::int32_t> values;
  bool OpenKey() override { return true; }
  std::optional<std::int32_t> ReadInt32(const std::string& name) override {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void WriteInt32(const std::string& name, std::int32_t value) override { values[name] = value; }
  void CloseKey() override {}
  std::map<std::string, std::string> portPaths;  // "COM8:" -> device path
  std::string PortDevicePath(const std::string& portName) override {
    const auto it = portPaths.find(portName);
    return it == portPaths.end() ? std::string() : it->second;
  }
  bool WritePortDevicePath(const std::string& portName, const std::string& devicePath) override {
    portPaths[portName] = devicePath;
    return true;
  }
};

struct HeadlessPlatform {
  ScriptedShell shell;
  TestClock clock;
  TestBitmapSource bitmaps;
  MemorySettingsStore settings;
  platform::PosixSerialPorts serialPorts;
  platform::PosixThreadPriority threadPriority;
  platform::Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
};

}  // namespace test
