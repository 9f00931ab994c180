// The tray icon, the About box and the auxiliary commands that only show a prompt.
#include "app/main_frame.h"
#include "resources.h"

namespace {

constexpr unsigned kTrayIconId = 121;
constexpr char kTrayTip[] = "Kelvane ";

}  // namespace

void CMainFrame::AddTrayIcon() {
  const platform::TrayIconRequest request{kTrayIconId, res::kTrayNotifyMessage, res::kIconTray, kTrayTip,
                                          res::TrayMenu(false)};
  if (!platform_.tray.AddTrayIcon(request)) {
    platform_.messages.ShowMessage("Could not load Icon", "Status", platform::MessageButtons::Ok);
  }
}

void CMainFrame::RemoveTrayIcon() {
  if (!platform_.tray.RemoveTrayIcon(kTrayIconId)) {
    platform_.messages.ShowMessage("Could not unload Icon", "Status", platform::MessageButtons::Ok);
  }
}

void CMainFrame::ShowTrayStatus(const std::string& status) {
  platform_.tray.SetTrayTip(kTrayIconId, kTrayTip + ("\n" + status));
  if (trayMenuRecording_ == m_bRecording) return;
  trayMenuRecording_ = m_bRecording;
  platform_.tray.SetTrayMenu(kTrayIconId, res::TrayMenu(m_bRecording));
}

void CMainFrame::OnTrayNotify(std::uintptr_t /*wParam*/, std::intptr_t lParam) {
  // Only the tap itself; its release and every other event on the icon do nothing.
  if (lParam != res::kWmLButtonDown) return;
  // Bringing the window forward paints it at once, the background included.
  m_bRedrawBackground = true;
  platform_.window.BringToFront();
}

void CMainFrame::OnAppAbout() {
  // The box ends with Cancel whichever way it is closed; nothing follows from it.
  platform_.dialogs.RunAboutBox();
}

void CMainFrame::ShowCommandPrompt(unsigned textId, unsigned captionId) {
  platform_.messages.ShowMessage(res::StringText(textId), res::StringText(captionId), platform::MessageButtons::Ok);
}

void CMainFrame::OnEditCopy() {
  ShowCommandPrompt(res::kStrEditCopy, res::kStrToolbarCaption);
}

void CMainFrame::OnEditPaste() {
  ShowCommandPrompt(res::kStrEditPaste, res::kStrToolbarCaption);
}

void CMainFrame::OnEditUndo() {
  ShowCommandPrompt(res::kStrEditUndo, res::kStrToolbarCaption);
}

void CMainFrame::OnOK() {
  ShowCommandPrompt(res::kStrOkAdornment, res::kStrToolbarCaption);
}

void CMainFrame::OnHelp() {
  ShowCommandPrompt(res::kStrHelpAdornment, res::kStrToolbarCaption);
}
