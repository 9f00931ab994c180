// The four settings: read once at start-up, changed by the Settings menu, written back
// only by Exit.
#include "app/main_frame.h"
#include "app/setting_menus.h"
#include "platform/stored_settings.h"

std::string CMainFrame::PortName(std::int32_t comPort) {
  return platform::PortName(comPort);
}

void CMainFrame::LoadSettings() {
  const platform::StoredSettings stored = platform::ReadStoredSettings(platform_.settings);
  m_nCaptureInterval = stored.captureInterval;
  m_nDisplayType = stored.displayType;
  m_nComPort = stored.comPort;
  m_nBaudRate = stored.baudRate;
  m_strPortName = PortName(m_nComPort);
  portDevice_ = platform_.settings.PortDevicePath(m_strPortName);

  RefreshCommandBar(true);

  // Any other display type keeps the bitmaps of the start-up sequence.
  SelectSetting(*this, res::Setting::DisplayType, m_nDisplayType);
}

void CMainFrame::SaveSettings() {
  platform::WriteStoredSettings(platform_.settings, {m_nBaudRate, m_nComPort, m_nCaptureInterval, m_nDisplayType});
}

// Changing a setting leaves an open port alone: CONNECT reads the name and the rate each
// time it opens the port.
void CMainFrame::OnComPort(std::int32_t comPort) {
  m_nComPort = comPort;
  m_strPortName = PortName(comPort);
  portDevice_ = platform_.settings.PortDevicePath(m_strPortName);
  RefreshCommandBar(true);
  ShowStatus();
}

void CMainFrame::OnBaudRate(std::int32_t baudRate) {
  m_nBaudRate = baudRate;
  RefreshCommandBar(true);
  ShowStatus();
}

void CMainFrame::OnPortDevice() {
  const std::vector<platform::SerialDeviceName> devices = platform_.serialPorts.ListDevices();
  if (devices.empty()) {
    ShowMessage("No serial devices found", "Status");
    return;
  }
  platform::ChoiceRequest request{"Port device", "The device for " + m_strPortName, {}, -1};
  for (const platform::SerialDeviceName& device : devices) {
    if (device.path == portDevice_) request.current = static_cast<int>(request.items.size());
    request.items.push_back(device.description.empty() ? device.path : device.path + "  (" + device.description + ")");
  }
  const std::optional<int> chosen = platform_.dialogs.RunChoiceDialog(request);
  if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= devices.size()) return;
  const std::string& path = devices[static_cast<std::size_t>(*chosen)].path;
  if (!platform_.settings.WritePortDevicePath(m_strPortName, path)) {
    ShowMessage("Could not write the settings", "Error");
    return;
  }
  portDevice_ = path;
  ShowStatus();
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
