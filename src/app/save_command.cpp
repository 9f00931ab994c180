// "SAVE ...": the chosen name decides between the capture log path and a flash dump.
#include "app/main_frame.h"

void CMainFrame::OnSave() {
  platform::FileDialogRequest request;
  request.save = true;
  request.defaultExtension = "txt";
  request.initialName = "Kelvane_LOG";
  request.filter = "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||";
  request.overwritePrompt = true;
  // After Cancel the path is still the initial name, which is neither kind.
  const std::string path = platform_.dialogs.RunFileDialog(request).path;

  const std::string type = path.size() > 4 ? path.substr(path.size() - 4) : path;
  platform_.messages.ShowMessage("File type: " + type, "Status", platform::MessageButtons::Ok);

  if (path.find(".txt") != std::string::npos) {
    m_strCapturePath = path;
  } else if (path.find(".hex") == std::string::npos) {
    platform_.messages.ShowMessage("File type must be *.txt or *.hex", "Error", platform::MessageButtons::Ok);
  } else {
    // The file is left as it is: nothing has been read from the box.
    m_strFlashSavePath = path;
    platform_.messages.ShowMessage("Saving the FLASH to a file is not available in this build", "Error",
                                   platform::MessageButtons::Ok);
  }
  m_bRedrawBackground = true;
  RepaintWindow();
}
