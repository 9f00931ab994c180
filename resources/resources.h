// Program resources as data: command numbers, the string table, menu 200 and toolbar 200.
#pragma once

#include <string>
#include <vector>

namespace res {

// Window and tray messages.
inline constexpr unsigned kWmHelp = 0x0053;
inline constexpr unsigned kWmLButtonDown = 0x0201;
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
const std::string& LoadString(unsigned id);

struct MenuItem {
  std::string text;
  unsigned command = 0;            // 0 for a popup
  std::vector<MenuItem> children;  // non-empty for a popup
};

// Menu resource 200: the top-level popups "&File", "Settings", "&Help".
const std::vector<MenuItem>& MainMenu();

struct ToolbarButton {
  unsigned command;
  int image;  // index of the 16 x 16 image in bitmap 200
};

// Toolbar resource 200: commands 120, 176, 164 in that order.
const std::vector<ToolbarButton>& MainToolbar();

}  // namespace res
