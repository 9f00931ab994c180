// "View recording...": picks a capture log, the one being recorded by default, and shows
// it in the front-end's chart window.
#include "app/main_frame.h"

void CMainFrame::OnViewRecording() {
  if (!platform_.recordings) return;
  platform::FileDialogRequest request;
  request.save = false;
  request.defaultExtension = "txt";
  request.initialName = m_strCapturePath;
  request.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
  const platform::FileDialogResult chosen = platform_.dialogs.RunFileDialog(request);
  if (chosen.accepted) platform_.recordings->ViewRecording(chosen.path);
}
