// Capture recording: command 164 starts and stops a log, the trigger writes one record per
// capture interval while it runs.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "app/main_frame.h"
#include "platform/c_locale.h"

namespace {

constexpr int kRecordSlots = 16;  // entries 0 to 15 go into a record

// Slot 0 always, the others only when filled, each without its last character (normally the
// carriage return that ends the sentence), joined with ",".
std::string JoinCaptureSlots(const std::array<std::string, CMainFrame::kCaptureEntries>& slots) {
  const auto trimmed = [](const std::string& slot) { return slot.empty() ? slot : slot.substr(0, slot.size() - 1); };
  std::string text = trimmed(slots[0]);
  for (int i = 1; i < kRecordSlots; ++i) {
    if (slots[i].empty()) continue;
    text += ',';
    text += trimmed(slots[i]);
  }
  return text;
}

// Writes `line` to the unbuffered log in one piece. On failure the log is cut back to where
// the line began, so that it only ever holds whole records.
bool AppendWholeLine(std::FILE* file, const std::string& line) {
  const off_t start = ftello(file);
  if (std::fwrite(line.data(), 1, line.size(), file) == line.size() && !std::ferror(file)) return true;
  if (start >= 0) {
    // Not every file can be cut (a device, say); then nothing more can be done here.
    [[maybe_unused]] const int ignored = ftruncate(fileno(file), start);
  }
  return false;
}

}  // namespace

void CMainFrame::OnRecord() {
  if (m_bRecording) {
    platform_.shell.SetWindowText(m_strBoxStatus);
    m_bRecording = false;
    StopRecording();
    m_nCaptureCount = 0;
    m_bRedrawBackground = true;
    RepaintWindow();
    return;
  }
  if (StartRecording()) {
    m_bRecording = true;
    platform_.shell.SetWindowText("RECORDING...");
  } else {
    m_bRedrawBackground = true;
    RepaintWindow();
  }
}

bool CMainFrame::StartRecording() {
  m_nCaptureCount = 0;
  if (!m_bConnected) {
    m_bRecording = false;
    return false;
  }
  if (m_strCapturePath.empty()) {
    platform_.shell.MessageBox("No Capture file path specified", "Error", platform::MessageButtons::Ok);
    m_bRecording = false;
    return false;
  }
  // Binary: the line ends are written as CR LF on every platform.
  std::FILE* file = std::fopen(m_strCapturePath.c_str(), "wb");
  if (file == nullptr) {
    platform_.shell.MessageBox("Could not Open Capture File", "Error", platform::MessageButtons::Ok);
    m_bRecording = false;
    return false;
  }
  // Unbuffered: each record reaches the file as it is written, so a crash or a kill loses none.
  std::setvbuf(file, nullptr, _IONBF, 0);
  m_pCaptureFile = file;
  m_bRedrawBackground = true;
  RepaintWindow();
  return true;
}

bool CMainFrame::StopRecording() {
  // The state is settled before any message: a message box runs a nested event loop.
  const bool closed = CloseCaptureFile();
  m_bRecording = false;
  if (!closed) {
    platform_.shell.MessageBox("Could not Close File", "Error", platform::MessageButtons::Ok);
  }
  return closed;
}

bool CMainFrame::CloseCaptureFile() {
  std::FILE* file = m_pCaptureFile;
  m_pCaptureFile = nullptr;  // the stream is gone whatever fclose reports
  const bool flushed = std::fflush(file) == 0;
  return std::fclose(file) == 0 && flushed;
}

bool CMainFrame::WriteCaptureRecord() {
  const std::tm local = platform_.clock.LocalTime(platform_.clock.Now());
  const std::string text = JoinCaptureSlots(m_strCaptureValue);
  const std::string line = platform::FormatC("%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d%c%8.8d%c%s\r\n", local.tm_year + 1900,
                                             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                             ',', m_nCaptureCount, ',', text.c_str());
  if (!AppendWholeLine(m_pCaptureFile, line)) {
    // Closed and stopped before the messages, so that nothing reaches the log while they show;
    // the title no longer says it records, as after a stop.
    const bool closed = CloseCaptureFile();
    m_bRecording = false;
    platform_.shell.SetWindowText(m_strBoxStatus);
    platform_.shell.MessageBox("Error Writing to file", "Error", platform::MessageButtons::Ok);
    if (!closed) platform_.shell.MessageBox("Could not Close File", "Error", platform::MessageButtons::Ok);
    return false;
  }
  ++m_nCaptureCount;
  platform_.shell.SetWindowText(platform::FormatC("RECORDING:%d", m_nCaptureCount));
  return true;
}

void CMainFrame::CaptureTrigger() {
  if (!m_bRecording) return;
  const auto now = static_cast<std::uint32_t>(platform_.clock.Now());
  if (m_timeLastCapture + static_cast<std::uint32_t>(m_nCaptureInterval) <= now) {
    m_timeLastCapture = now;
    WriteCaptureRecord();
  }
}
