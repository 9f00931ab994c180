// CONNECT (command 143), the UI thread's part of each received block, and the box's
// command sentences (commands 120 and 176, and the G sentence).
#include <cerrno>

#include "app/main_frame.h"
#include "platform/c_locale.h"
#include "serial/box_commands.h"
#include "serial/connection.h"
#include "serial/reader_thread.h"
#include "serial/received_block.h"

void CMainFrame::OnConnect() {
  bool checked = false;
  if (m_bConnected) {
    ShowMessage(" port failed initalized", "Status");
    CloseConnection();
  } else if (!OpenPort(m_strPortName)) {
    ShowMessage("Unable to Initialize  the port", "Error");
    m_bConnected = false;
    m_bRedrawBackground = true;
  } else {
    m_bConnected = true;
    blockRate_ = {};
    sentenceWatch_ = {};
    SendBoxCommandG();
    platform_.window.SetTitle(m_strBoxStatus + "connected");
    m_bRedrawBackground = true;
    checked = true;
  }
  platform_.commandBar.CheckMenuItem(res::kCmdConnect, checked);
  RepaintWindow();
  ShowStatus();
}

bool CMainFrame::OpenPort(const std::string& name) {
  serial::Connection connection = serial::OpenConnection(
      platform_.serialPorts, platform_.settings.PortDevicePath(name), m_nBaudRate, m_bPortBusy != 0, platform_.uiQueue,
      platform_.threadPriority, [this](const std::string& block) { TakeBlock(block); }, [this] { OnLineLost(); });
  if (!connection.error.empty()) {
    ShowMessage(connection.error, "Error");
    return false;
  }
  // An earlier reader, if any, ends before its port is replaced.
  m_hReadThread = std::move(connection.reader);
  m_hPort = std::move(connection.device);
  return true;
}

bool CMainFrame::ClosePort() {
  if (!m_hPort) return false;
  // The reader ends before its port goes.
  m_hReadThread.reset();
  m_hPort.reset();
  return true;
}

void CMainFrame::CloseConnection() {
  ClosePort();
  BlankGrid();
  m_bConnected = false;
  platform_.window.SetTitle("KELVANE: disconnected");
  m_bRedrawBackground = true;
  ShowStatus();
}

void CMainFrame::OnLineLost() {
  // The flash tool owns the port and sees the failure in its own exchanges.
  if (!m_bConnected || m_bPortBusy) return;
  CloseConnection();
  platform_.commandBar.CheckMenuItem(res::kCmdConnect, false);
  RepaintWindow();
}

void CMainFrame::TakeBlock(const std::string& block) {
  const std::int64_t now = platform_.clock.Now();
  blockRate_.Take(now);
  sentenceWatch_.Take(block, now);
  serial::ShowReceivedBlock(block, m_strBoxStatus, m_nPage, m_strPageKey, DecodeFields());
  m_bRedrawBackground = false;
  RepaintWindow();
  CaptureTrigger();
  ShowStatus();
  // The line is current now: the tick, for a line gone quiet, waits a whole period again
  // rather than wake the UI thread between blocks.
  platform_.window.StartTimer(kStatusTimerId, kStatusPeriod);
}

void CMainFrame::ShowStatus() {
  const std::string text =
      app::StatusBarText({m_strPortName, portDevice_, m_nBaudRate, m_bConnected, m_bRecording, m_nCaptureCount,
                          blockRate_.PerSecond(platform_.clock.Now()), m_strBoxStatus, sentenceWatch_.Warning()});
  platform_.statusBar.SetStatusText(text);
  ShowTrayStatus(text);
}

void CMainFrame::OnStatusTick(std::uintptr_t timerId) {
  // Between blocks only the rate can change: a line gone quiet shows 0 blocks a second.
  if (timerId == kStatusTimerId) ShowStatus();
}

void CMainFrame::ShowMessage(const std::string& text, const std::string& caption) {
  platform_.messages.ShowMessage(text, caption, platform::MessageButtons::Ok);
}

int CMainFrame::SendBoxCommand(const std::uint8_t* data, int length, bool awaitReply) {
  if (!m_hPort) return EBADF;
  if (length < 0) return EINVAL;
  // The reply is for this exchange alone: the reader, which takes every byte that comes,
  // stays off the port until it is read.
  const serial::ReaderThread::Pause pause =
      awaitReply && m_hReadThread ? m_hReadThread->HoldOff() : serial::ReaderThread::Pause();
  return serial::SendBoxCommand(*m_hPort, {data, static_cast<std::size_t>(length)}, awaitReply);
}

void CMainFrame::SendBoxSentence(const char* sentence) {
  // Exactly 8 bytes are sent, with no search for a terminator, so each sentence passed in must
  // have at least 8. No reply is awaited.
  const int result = SendBoxCommand(reinterpret_cast<const std::uint8_t*>(sentence), 8, false);
  if (result != 0) ShowMessage(platform::FormatC("Unable to write to serial port: code =%d", result), "Error");
}

void CMainFrame::OnBoxCommandN() {
  if (!m_bConnected) return;
  SendBoxSentence(serial::kBoxNextPage);
  m_bRedrawBackground = true;
  RepaintWindow();
}

void CMainFrame::OnBoxCommandS() {
  if (!m_bConnected) return;
  SendBoxSentence(serial::kBoxSetDisplay);
  m_bRedrawBackground = true;
  RepaintWindow();
}

void CMainFrame::SendBoxCommandG() {
  if (m_bConnected) SendBoxSentence(serial::kBoxCommandG);
}
