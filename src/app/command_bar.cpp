// The command bar: menu 200 as drop-down menus, the buttons of toolbar 200, and the check
// marks that show the record.
#include "app/main_frame.h"
#include "app/setting_menus.h"
#include "resources.h"

void CMainFrame::RefreshCommandBar(bool reset) {
  // The window around the picture follows the theme; a display type of neither theme
  // keeps the desktop's colours.
  platform_.window.SetDarkPalette(m_nDisplayType == res::kDisplayTypeNight);
  platform::CommandBar& bar = platform_.commandBar;
  if (!m_wndCommandBar) {
    m_wndCommandBar = bar.CreateCommandBar();
    // Without a bar there is nowhere to put the menu or the buttons.
    if (!m_wndCommandBar) return;
  }
  if (reset) bar.ClearCommandBar();
  bar.InsertMenuBar(platform_.recordings ? res::MainMenu() : res::MenuWithout(res::MainMenu(), res::kCmdViewRecording));
  SetMenuChecks();
  bar.AddToolbarButtons(res::MainToolbar(), platform_.bitmaps.LoadResource(res::kBmpToolbar));
}

void CMainFrame::SetMenuChecks() {
  platform::CommandBar& bar = platform_.commandBar;
  for (const res::SettingMenu& menu : res::kSettingMenus) {
    for (const res::SettingChoice& choice : menu.choices) {
      bar.CheckMenuItem(choice.command, SettingMarked(*this, menu.setting, choice.value));
    }
  }
  // CONNECT is marked only while its own command runs, never by a rebuild.
  bar.CheckMenuItem(res::kCmdConnect, false);
}
