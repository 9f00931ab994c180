// Capture recording: command 164 starts and stops a log, the trigger writes one record per
// capture interval while it runs.
#include <cerrno>

#include "app/main_frame.h"
#include "platform/c_locale.h"

void CMainFrame::OnRecord() {
  if (m_bRecording) {
    platform_.window.SetTitle(m_strBoxStatus);
    m_bRecording = false;
    StopRecording();
    m_nCaptureCount = 0;
    m_bRedrawBackground = true;
    RepaintWindow();
    ShowStatus();
    return;
  }
  if (StartRecording()) {
    m_bRecording = true;
    platform_.window.SetTitle("RECORDING...");
  } else {
    m_bRedrawBackground = true;
    RepaintWindow();
  }
  ShowStatus();
}

bool CMainFrame::StartRecording() {
  m_nCaptureCount = 0;
  if (!m_bConnected) {
    m_bRecording = false;
    return false;
  }
  if (m_strCapturePath.empty()) {
    ShowMessage("No Capture file path specified", "Error");
    m_bRecording = false;
    return false;
  }
  m_pCaptureFile = capture::OpenCaptureFile(m_strCapturePath);
  if (m_pCaptureFile == nullptr) {
    ShowMessage(capture::CaptureOpenFailure(m_strCapturePath, errno), "Error");
    m_bRecording = false;
    return false;
  }
  m_bRedrawBackground = true;
  RepaintWindow();
  return true;
}

bool CMainFrame::StopRecording() {
  // The state is settled before any message: a message box runs a nested event loop.
  const bool closed = capture::CloseCaptureFile(m_pCaptureFile);
  m_bRecording = false;
  if (!closed) ShowMessage("Could not Close File", "Error");
  return closed;
}

bool CMainFrame::WriteCaptureRecord() {
  const std::tm local = platform_.clock.LocalTime(platform_.clock.Now());
  if (!capture::AppendWholeLine(m_pCaptureFile,
                                capture::FormatCaptureRecord(local, m_nCaptureCount, m_strCaptureValue))) {
    // Closed and stopped before the messages, so that nothing reaches the log while they show;
    // the title no longer says it records, as after a stop.
    const bool closed = capture::CloseCaptureFile(m_pCaptureFile);
    m_bRecording = false;
    platform_.window.SetTitle(m_strBoxStatus);
    ShowStatus();
    ShowMessage("Error Writing to file", "Error");
    if (!closed) ShowMessage("Could not Close File", "Error");
    return false;
  }
  ++m_nCaptureCount;
  platform_.window.SetTitle(platform::FormatC("RECORDING:%d", m_nCaptureCount));
  return true;
}

void CMainFrame::CaptureTrigger() {
  if (m_bRecording && capture::TakeCaptureTime(m_timeLastCapture, m_nCaptureInterval, platform_.clock.Now())) {
    WriteCaptureRecord();
  }
}
