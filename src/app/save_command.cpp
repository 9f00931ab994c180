// "SAVE ...": the chosen name decides between the capture log path and a flash dump.
#include <cerrno>

#include "app/frame_prompts.h"
#include "app/main_frame.h"
#include "flash/flash_dump.h"
#include "platform/failure_reason.h"
#include "serial/reader_thread.h"

namespace {

constexpr char kNotConnectedReason[] = "Not connected: CONNECT to the box before SAVE";

}  // namespace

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
    m_strFlashSavePath = path;
    flash::DumpFile file(path);
    if (!file.IsOpen()) {
      platform_.messages.ShowMessage(
          platform::WithReason("Could not Open Flash File", path, platform::SystemErrorText(errno)), "Error",
          platform::MessageButtons::Ok);
      return;
    }
    FramePrompts prompts(*this, platform_.messages);
    if (m_hPort) {
      flash::OcdLink link(m_hPort.get(), m_nBaudRate, prompts);
      // The debugger's answers are the dump's alone: the reader stays off the port meanwhile.
      const serial::ReaderThread::Pause pause =
          m_hReadThread ? m_hReadThread->HoldOff() : serial::ReaderThread::Pause();
      const platform::LowLatency lowLatency(m_hPort.get());
      flash::DumpFlashToFile(file, link, prompts);
    } else {
      // The link's first setting fails on no port: the reason goes with it, and the dump,
      // never begun, is not kept.
      prompts.Fail(std::string(flash::kTimeoutsMessage) + "\n" + kNotConnectedReason);
    }
  }
  m_bRedrawBackground = true;
  RepaintWindow();
}
