/*
 * Builds the string, main menu and toolbar tables on first use and hands out const references that
 * stay valid until static destruction. The tray menu and filtered menus are made anew on each call
 * and returned by value. The Settings popups come from kSettingMenus, so a choice added there
 * appears without a change here.
 */
#include <map>

#include "resources.h"

namespace res {

const std::string& StringText(unsigned id) {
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
  // Static, since a reference to it is returned for an unknown id.
  static const std::string empty;
  const auto it = table.find(id);
  return it == table.end() ? empty : it->second;
}

namespace {

MenuItem SettingsMenu() {
  MenuItem settings{"Settings", 0, {}};
  for (const SettingMenu& sub : kSettingMenus) {
    // The reference holds only until the next emplace_back, which may move the popups.
    MenuItem& popup = settings.children.emplace_back(MenuItem{sub.text, 0, {}});
    for (const SettingChoice& choice : sub.choices) popup.children.push_back({choice.text, choice.command, {}});
  }
  settings.children.push_back({"Port device...", kCmdPortDevice, {}});
  return settings;
}

}  // namespace

const std::vector<MenuItem>& MainMenu() {
  static const std::vector<MenuItem> menu = {
      {"&File",
       0,
       {{"CONNECT", kCmdConnect, {}},
        {"SAVE ...", kCmdSave, {}},
        {"FLASH ...", kCmdFlash, {}},
        {"View recording...", kCmdViewRecording, {}},
        {"E&xit", kCmdExit, {}}}},
      SettingsMenu(),
      {"&Help", 0, {{"&About Vantrelo...", kCmdAbout, {}}}},
  };
  return menu;
}

// Recurses into children and copies what it keeps. A popup stays even when emptied: removing
// kCmdAbout leaves "&Help" with no items.
std::vector<MenuItem> MenuWithout(const std::vector<MenuItem>& menu, unsigned command) {
  std::vector<MenuItem> kept;
  for (const MenuItem& item : menu) {
    if (item.command == command && item.children.empty()) continue;
    kept.push_back({item.text, item.command, MenuWithout(item.children, command)});
  }
  return kept;
}

// Both texts carry kCmdRecord, so the number alone does not tell start from stop.
std::vector<MenuItem> TrayMenu(bool recording) {
  return {{"CONNECT", kCmdConnect, {}},
          {recording ? "Stop Recording" : StringText(kStrRecord), kCmdRecord, {}},
          {"E&xit", kCmdExit, {}}};
}

const std::vector<ToolbarButton>& MainToolbar() {
  static const std::vector<ToolbarButton> toolbar = {{kCmdBoxNextPage, 0}, {kCmdBoxSetDisplay, 1}, {kCmdRecord, 2}};
  return toolbar;
}

}  // namespace res
