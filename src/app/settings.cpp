// The four settings: read once at start-up, changed by the Settings menu, written back
// only by Exit.
#include <array>

#include "app/main_frame.h"
#include "app/setting_menus.h"

namespace {

constexpr std::int32_t kDefaultBaudRate = 9600;
constexpr std::int32_t kDefaultComPort = 7;
constexpr std::int32_t kDefaultCaptureInterval = 1;
constexpr std::int32_t kDefaultDisplayType = 0;

constexpr const char* kBaudRateValue = "BaudRate";
constexpr const char* kComPortValue = "ComPort";
constexpr const char* kCaptureIntervalValue = "CaptureInterval";
constexpr const char* kDisplayTypeValue = "DisplayType";

constexpr std::array<const char*, 11> kPortNames = {
    "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "COM9:", "COM10:", "COM11:"};

}  // namespace

std::string CMainFrame::PortName(std::int32_t comPort) {
  // Compared as unsigned, so a negative index names no port either.
  const auto index = static_cast<std::uint32_t>(comPort);
  return index < kPortNames.size() ? std::string(kPortNames[index]) : std::string();
}

void CMainFrame::LoadSettings() {
  std::int32_t baudRate = kDefaultBaudRate;
  std::int32_t comPort = kDefaultComPort;
  std::int32_t captureInterval = kDefaultCaptureInterval;
  std::int32_t displayType = kDefaultDisplayType;

  platform::SettingsStore& store = platform_.settings;
  if (store.OpenKey()) {
    // A value that is missing or unreadable keeps its default; the others are still read.
    baudRate = store.ReadInt32(kBaudRateValue).value_or(baudRate);
    comPort = store.ReadInt32(kComPortValue).value_or(comPort);
    captureInterval = store.ReadInt32(kCaptureIntervalValue).value_or(captureInterval);
    displayType = store.ReadInt32(kDisplayTypeValue).value_or(displayType);
    store.CloseKey();
  }

  m_nCaptureInterval = captureInterval;
  m_nDisplayType = displayType;
  m_nComPort = comPort;
  m_nBaudRate = baudRate;
  m_strPortName = PortName(m_nComPort);

  RefreshCommandBar(true);

  // Any other display type keeps the bitmaps of the start-up sequence.
  SelectSetting(*this, res::Setting::DisplayType, m_nDisplayType);
}

void CMainFrame::SaveSettings() {
  platform::SettingsStore& store = platform_.settings;
  if (!store.OpenKey()) return;
  store.WriteInt32(kBaudRateValue, m_nBaudRate);
  store.WriteInt32(kComPortValue, m_nComPort);
  store.WriteInt32(kCaptureIntervalValue, m_nCaptureInterval);
  store.WriteInt32(kDisplayTypeValue, m_nDisplayType);
  store.CloseKey();
}

// Changing a setting leaves an open port alone: CONNECT reads the name and the rate each
// time it opens the port.
void CMainFrame::OnComPort(std::int32_t comPort) {
  m_nComPort = comPort;
  m_strPortName = PortName(comPort);
  RefreshCommandBar(true);
}

void CMainFrame::OnBaudRate(std::int32_t baudRate) {
  m_nBaudRate = baudRate;
  RefreshCommandBar(true);
}

void CMainFrame::OnCaptureInterval(std::int32_t seconds) {
  m_nCaptureInterval = seconds;
  RefreshCommandBar(true);
}

void SelectSetting(CMainFrame& frame, res::Setting setting, std::int32_t value) {
  switch (setting) {
    case res::Setting::ComPort:
      frame.OnComPort(value);
      return;
    case res::Setting::BaudRate:
      frame.OnBaudRate(value);
      return;
    case res::Setting::CaptureInterval:
      frame.OnCaptureInterval(value);
      return;
    case res::Setting::Page:
      frame.SelectPage(value);
      return;
    case res::Setting::DisplayType:
      if (value == res::kDisplayTypeDay) frame.OnDisplayDay();
      if (value == res::kDisplayTypeNight) frame.OnDisplayNight();
      return;
  }
}

// A value outside the menu's choices marks none of its items.
bool SettingMarked(const CMainFrame& frame, res::Setting setting, std::int32_t value) {
  switch (setting) {
    case res::Setting::ComPort:
      return value == frame.m_nComPort;
    case res::Setting::BaudRate:
      return value == frame.m_nBaudRate;
    case res::Setting::CaptureInterval:
      return value == frame.m_nCaptureInterval;
    case res::Setting::Page:
      // The page items show their own flags, not the page shown.
      return frame.m_bPageChecked.at(static_cast<std::size_t>(value)) != 0;
    case res::Setting::DisplayType:
      return value == frame.m_nDisplayType;
  }
  return false;
}

void CMainFrame::OnExit() {
  SaveSettings();
  RemoveTrayIcon();
  // The window may be destroyed, and this object with it, before this returns.
  platform_.window.Close();
}
