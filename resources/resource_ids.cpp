#include <map>

#include "resources.h"

namespace res {

const std::string& LoadString(unsigned id) {
  static const std::map<unsigned, std::string> table = {
      {kStrToolbarCaption, "Toolbar"},
      {kStrOkAdornment, "OK adornment"},
      {kStrHelpAdornment, "Help adornment"},
      {kStrBoxNextPage, "Moves to the next display page on the Vantrelo box"},
      {kStrRecord, "Start Recording Now"},
      {kStrBoxSetDisplay, "Sets the current display"},
      {kStrTitle, "Kelvane"},
      {kStrEditCopy, "Copies the current selection to the clipboard"},
      {kStrEditPaste, "Pastes the clipboard to the document"},
      {kStrEditUndo, "Undoes the last edit command"},
  };
  static const std::string empty;
  const auto it = table.find(id);
  return it == table.end() ? empty : it->second;
}

const std::vector<MenuItem>& MainMenu() {
  static const std::vector<MenuItem> menu = {
      {"&File",
       0,
       {{"CONNECT", kCmdConnect, {}},
        {"SAVE ...", kCmdSave, {}},
        {"FLASH ...", kCmdFlash, {}},
        {"E&xit", kCmdExit, {}}}},
      {"Settings",
       0,
       {{"COM",
         0,
         {{"COM 1", 146, {}},
          {"COM 2", 147, {}},
          {"COM 3", 148, {}},
          {"COM 4", 149, {}},
          {"COM 5", 150, {}},
          {"COM 6", 151, {}},
          {"COM 7", 152, {}},
          {"COM 8", 153, {}}}},
        {"Baud",
         0,
         {{"2400", kCmdBaud2400, {}},
          {"4800", kCmdBaud4800, {}},
          {"9600", kCmdBaud9600, {}},
          {"19200", kCmdBaud19200, {}}}},
        {"Capture",
         0,
         {{"1 SEC", kCmdCapture1Sec, {}},
          {"2 SEC", kCmdCapture2Sec, {}},
          {"5 SEC", kCmdCapture5Sec, {}},
          {"10 SEC", kCmdCapture10Sec, {}},
          {"30 SEC", kCmdCapture30Sec, {}},
          {"60 SEC", kCmdCapture60Sec, {}},
          {"2 MIN", kCmdCapture2Min, {}},
          {"5 MIN", kCmdCapture5Min, {}},
          {"10 MIN", kCmdCapture10Min, {}},
          {"30 MIN", kCmdCapture30Min, {}}}},
        {"&Page",
         0,
         {{"IIXDR0_8", kCmdPageXdr0to8, {}},
          {"IIXDR9_15", kCmdPageXdr9to15, {}},
          {"MTW_DBT", kCmdPageMtwDbt, {}},
          {"VLW_VHW", kCmdPageVlwVhw, {}},
          {"GPGLL", kCmdPageGpgll, {}}}},
        {"Display", 0, {{"Day", kCmdDisplayDay, {}}, {"Night", kCmdDisplayNight, {}}}}}},
      {"&Help", 0, {{"&About Vantrelo...", kCmdAbout, {}}}},
  };
  return menu;
}

const std::vector<ToolbarButton>& MainToolbar() {
  static const std::vector<ToolbarButton> toolbar = {{kCmdBoxNextPage, 0}, {kCmdBoxSetDisplay, 1}, {kCmdRecord, 2}};
  return toolbar;
}

}  // namespace res
