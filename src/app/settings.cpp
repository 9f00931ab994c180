// The settings: read once at start-up, changed by the Settings menu, written back only by
// Exit.
#include <iterator>

#include "app/main_frame.h"
#include "app/setting_menus.h"
#include "platform/port_names.h"

namespace {

// Each sub-menu's setting: the stored value it is kept in, the record's field that holds
// it, and the command that chooses one of its values, when it does more than store it.
struct SettingField {
  res::Setting setting;
  std::int32_t settings::StoredSettings::*stored;  // null: not stored
  std::int32_t CMainFrame::*field;                 // null: the items mark something else
  void (CMainFrame::*select)(std::int32_t value);  // null: CMainFrame::OnSetting
};

constexpr SettingField kSettingFields[] = {
    {res::Setting::ComPort, &settings::StoredSettings::comPort, &CMainFrame::m_nComPort, &CMainFrame::OnComPort},
    {res::Setting::BaudRate, &settings::StoredSettings::baudRate, &CMainFrame::m_nBaudRate, nullptr},
    {res::Setting::CaptureInterval, &settings::StoredSettings::captureInterval, &CMainFrame::m_nCaptureInterval,
     nullptr},
    {res::Setting::Page, nullptr, nullptr, &CMainFrame::SelectPage},
    {res::Setting::DisplayType, &settings::StoredSettings::displayType, &CMainFrame::m_nDisplayType,
     &CMainFrame::OnDisplayType},
};

constexpr const SettingField* FindField(res::Setting setting) {
  for (const SettingField& field : kSettingFields) {
    if (field.setting == setting) return &field;
  }
  return nullptr;
}

constexpr bool EveryMenuAndStoredValueHasARow() {
  for (const res::SettingMenu& menu : res::kSettingMenus) {
    if (FindField(menu.setting) == nullptr) return false;
  }
  std::size_t stored = 0;
  for (const SettingField& field : kSettingFields) stored += field.stored != nullptr ? 1 : 0;
  return stored == std::size(settings::kStoredValues);
}
static_assert(EveryMenuAndStoredValueHasARow());

const SettingField& FieldOf(res::Setting setting) {
  return *FindField(setting);
}

}  // namespace

std::string CMainFrame::PortName(std::int32_t comPort) {
  return platform::PortName(comPort);
}

void CMainFrame::LoadSettings() {
  const settings::StoredSettings stored = settings::ReadStoredSettings(platform_.settings);
  for (const SettingField& field : kSettingFields) {
    if (field.stored != nullptr) this->*field.field = stored.*field.stored;
  }
  m_strPortName = PortName(m_nComPort);
  portDevice_ = platform_.settings.PortDevicePath(m_strPortName);

  RefreshCommandBar(true);

  // Any other display type keeps the bitmaps of the start-up sequence.
  OnDisplayType(m_nDisplayType);
}

void CMainFrame::SaveSettings() {
  settings::StoredSettings stored = settings::kDefaults;
  for (const SettingField& field : kSettingFields) {
    if (field.stored != nullptr) stored.*field.stored = this->*field.field;
  }
  settings::WriteStoredSettings(platform_.settings, stored);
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

void CMainFrame::OnSetting(std::int32_t& field, std::int32_t value) {
  field = value;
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

// Any other display type is neither theme.
void CMainFrame::OnDisplayType(std::int32_t displayType) {
  if (displayType == res::kDisplayTypeDay) OnDisplayDay();
  if (displayType == res::kDisplayTypeNight) OnDisplayNight();
}

void SelectSetting(CMainFrame& frame, res::Setting setting, std::int32_t value) {
  const SettingField& field = FieldOf(setting);
  if (field.select != nullptr) {
    (frame.*field.select)(value);
  } else {
    frame.OnSetting(frame.*field.field, value);
  }
}

// A value outside the menu's choices marks none of its items.
bool SettingMarked(const CMainFrame& frame, res::Setting setting, std::int32_t value) {
  // The page items show their own flags, not the page shown.
  if (setting == res::Setting::Page) return frame.m_bPageChecked.at(static_cast<std::size_t>(value)) != 0;
  return frame.*FieldOf(setting).field == value;
}

void CMainFrame::OnExit() {
  SaveSettings();
  RemoveTrayIcon();
  // The window may be destroyed, and this object with it, before this returns.
  platform_.window.Close();
}
