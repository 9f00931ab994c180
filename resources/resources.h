// Program resources as data: command numbers, the string table, menu 200 and toolbar 200.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace res {

// Window and tray messages.
inline constexpr unsigned kWmHelp = 0x0053;
inline constexpr unsigned kWmLButtonDown = 0x0201;
inline constexpr unsigned kWmTimer = 0x0113;
inline constexpr unsigned kWmLButtonUp = 0x0202;
inline constexpr unsigned kTrayNotifyMessage = 33218;  // WM_APP + 450

// Command numbers of menu 200 and toolbar 200.
enum Command : unsigned {
  kIdOk = 1,
  kCmdExit = 101,
  kCmdPageXdr9to15 = 118,
  kCmdPageXdr0to8 = 119,
  kCmdBoxNextPage = 120,
  kCmdConnect = 143,
  kCmdSave = 144,
  kCmdFlash = 145,
  kCmdCom1 = 146,  // 146 + n is "COM n+1", up to 153
  kCmdCom2 = 147,
  kCmdCom3 = 148,
  kCmdCom4 = 149,
  kCmdCom5 = 150,
  kCmdCom6 = 151,
  kCmdCom7 = 152,
  kCmdCom8 = 153,
  kCmdCapture1Sec = 154,
  kCmdCapture2Sec = 155,
  kCmdCapture10Sec = 157,
  kCmdCapture5Sec = 158,
  kCmdCapture2Min = 159,
  kCmdCapture60Sec = 160,
  kCmdCapture5Min = 161,
  kCmdCapture10Min = 162,
  kCmdCapture30Min = 163,
  kCmdRecord = 164,
  kCmdCapture30Sec = 165,
  kCmdPageMtwDbt = 166,
  kCmdBoxSetDisplay = 176,
  kCmdDisplayDay = 179,
  kCmdDisplayNight = 180,
  kCmdPageVlwVhw = 181,
  kCmdBaud2400 = 182,
  kCmdBaud4800 = 183,
  kCmdBaud9600 = 184,
  kCmdBaud19200 = 185,
  kCmdPageGpgll = 187,
  kCmdPortDevice = 188,     // Settings > "Port device..."
  kCmdViewRecording = 189,  // File > "View recording...", where the front-end has a chart window

  kCmdEditCopy = 57634,
  kCmdEditPaste = 57637,
  kCmdEditUndo = 57643,
  kCmdAbout = 57664,
};

// Bitmap and icon resources.
enum Bitmap : int {
  kBmpNightBackground = 122,
  kBmpNightGlyphs = 123,
  kBmpDayBackground = 132,
  kBmpDayGlyphs = 134,
  kBmpToolbar = 200,
};
inline constexpr int kIconTray = 121;
inline constexpr int kIconAbout = 200;

// String resource numbers.
enum StringId : unsigned {
  kStrToolbarCaption = 113,
  kStrOkAdornment = 116,
  kStrHelpAdornment = 117,
  kStrBoxNextPage = 120,
  kStrRecord = 164,
  kStrBoxSetDisplay = 176,
  kStrTitle = 200,
  kStrEditCopy = 57634,
  kStrEditPaste = 57637,
  kStrEditUndo = 57643,
};

// The text of string resource `id`; empty when the table has no such string.
const std::string& StringText(unsigned id);

struct MenuItem {
  std::string text;
  unsigned command = 0;            // 0 for a popup
  std::vector<MenuItem> children;  // non-empty for a popup
};

// Menu resource 200: the top-level popups "&File", "Settings", "&Help".
const std::vector<MenuItem>& MainMenu();
// `menu` without the item of `command`, at any depth.
std::vector<MenuItem> MenuWithout(const std::vector<MenuItem>& menu, unsigned command);
// The tray icon's menu: CONNECT, starting or stopping a recording, and Exit.
std::vector<MenuItem> TrayMenu(bool recording);

struct ToolbarButton {
  unsigned command;
  int image;  // index of the 16 x 16 image in bitmap 200
};

// The sub-menus of "Settings". Each item stands for one value of its setting: the menu, the
// routing table and the check marks are all made from these tables.
enum class Setting { ComPort, BaudRate, CaptureInterval, Page, DisplayType };

struct SettingChoice {
  unsigned command;
  std::int32_t value;
  const char* text;
};

struct SettingMenu {
  Setting setting;
  const char* text;
  std::span<const SettingChoice> choices;
};

inline constexpr SettingChoice kComChoices[] = {
    {kCmdCom1, 0, "COM 1"}, {kCmdCom2, 1, "COM 2"}, {kCmdCom3, 2, "COM 3"}, {kCmdCom4, 3, "COM 4"},
    {kCmdCom5, 4, "COM 5"}, {kCmdCom6, 5, "COM 6"}, {kCmdCom7, 6, "COM 7"}, {kCmdCom8, 7, "COM 8"},
};

inline constexpr SettingChoice kBaudChoices[] = {
    {kCmdBaud2400, 2400, "2400"},
    {kCmdBaud4800, 4800, "4800"},
    {kCmdBaud9600, 9600, "9600"},
    {kCmdBaud19200, 19200, "19200"},
};

// In menu order; the command numbers are not ascending.
inline constexpr SettingChoice kCaptureChoices[] = {
    {kCmdCapture1Sec, 1, "1 SEC"},      {kCmdCapture2Sec, 2, "2 SEC"},    {kCmdCapture5Sec, 5, "5 SEC"},
    {kCmdCapture10Sec, 10, "10 SEC"},   {kCmdCapture30Sec, 30, "30 SEC"}, {kCmdCapture60Sec, 60, "60 SEC"},
    {kCmdCapture2Min, 120, "2 MIN"},    {kCmdCapture5Min, 300, "5 MIN"},  {kCmdCapture10Min, 600, "10 MIN"},
    {kCmdCapture30Min, 1800, "30 MIN"},
};

// The value is the page shown, 0 to 4.
inline constexpr SettingChoice kPageChoices[] = {
    {kCmdPageXdr0to8, 0, "IIXDR0_8"}, {kCmdPageXdr9to15, 1, "IIXDR9_15"}, {kCmdPageMtwDbt, 2, "MTW_DBT"},
    {kCmdPageVlwVhw, 3, "VLW_VHW"},   {kCmdPageGpgll, 4, "GPGLL"},
};

// The value is the display type; any other type is neither theme.
inline constexpr std::int32_t kDisplayTypeDay = 0;
inline constexpr std::int32_t kDisplayTypeNight = 1;
inline constexpr SettingChoice kDisplayChoices[] = {
    {kCmdDisplayDay, kDisplayTypeDay, "Day"},
    {kCmdDisplayNight, kDisplayTypeNight, "Night"},
};

inline constexpr std::array<SettingMenu, 5> kSettingMenus = {{
    {Setting::ComPort, "COM", kComChoices},
    {Setting::BaudRate, "Baud", kBaudChoices},
    {Setting::CaptureInterval, "Capture", kCaptureChoices},
    {Setting::Page, "&Page", kPageChoices},
    {Setting::DisplayType, "Display", kDisplayChoices},
}};

// Toolbar resource 200: commands 120, 176, 164 in that order.
const std::vector<ToolbarButton>& MainToolbar();

}  // namespace res
