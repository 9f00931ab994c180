// Capture recording: command 164 starts and stops a log, the trigger writes one record per
// capture interval while it runs.
#include "app/main_frame.h"
#include "platform/c_locale.h"

void CMainFrame::OnRecord() {
  if (m_bRecording) {
    platform_.window.SetTitle(m_strBoxStatus);
    StopRecording();
    m_nCaptureCount = 0;
    m_bRedrawBackground = true;
    RepaintWindow();
    ShowStatus();
    return;
  }
  if (StartRecording()) {
    platform_.window.SetTitle("RECORDING...");
  } else {
    m_bRedrawBackground = true;
    RepaintWindow();
  }
  ShowStatus();
}

capture::Recording CMainFrame::CaptureRecording() {
  return {m_pCaptureFile, m_bRecording, m_nCaptureCount, m_timeLastCapture};
}

bool CMainFrame::StartRecording() {
  capture::ShowFailures(platform_.messages, CaptureRecording().Start(m_strCapturePath, m_bConnected));
  if (!m_bRecording) return false;
  m_bRedrawBackground = true;
  RepaintWindow();
  return true;
}

bool CMainFrame::StopRecording() {
  // The recording is over before any message: a message box runs a nested event loop.
  return capture::ShowFailures(platform_.messages, CaptureRecording().Stop());
}

bool CMainFrame::WriteCaptureRecord() {
  const capture::Failures failures = CaptureRecording().Write(platform_.clock, m_strCaptureValue);
  if (!failures.empty()) {
    // The title no longer says it records, as after a stop, while the messages show.
    platform_.window.SetTitle(m_strBoxStatus);
    ShowStatus();
    return capture::ShowFailures(platform_.messages, failures);
  }
  platform_.window.SetTitle(platform::FormatC("RECORDING:%d", m_nCaptureCount));
  return true;
}

void CMainFrame::CaptureTrigger() {
  if (CaptureRecording().Due(m_nCaptureInterval, platform_.clock.Now())) WriteCaptureRecord();
}
