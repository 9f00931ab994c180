// CONNECT (command 143), the UI thread's part of each received block, and the box's
// command sentences (commands 120 and 176, and the G sentence).
#include <cerrno>

#include "app/main_frame.h"
#include "platform/c_locale.h"
#include "serial/box_commands.h"
#include "serial/box_status.h"
#include "serial/connection.h"

// One command both opens and closes: m_bConnected decides which. Each branch leaves the flag, the
// check mark and the repaint in step with the outcome.
void CMainFrame::OnConnect() {
  bool checked = false;
  if (m_bConnected) {
    ShowMessage(" port failed initalized", "Status");
    ClosePort();
    BlankGrid();
    m_bConnected = false;
    platform_.window.SetTitle("KELVANE: disconnected");
    m_bRedrawBackground = true;
  } else if (!OpenPort(m_strPortName)) {
    // OpenPort may already have shown its own error text, so a failed attempt can bring up two
    // boxes.
    ShowMessage("Unable to Initialize  the port", "Error");
    m_bConnected = false;
    m_bRedrawBackground = true;
  } else {
    // Set before the G sentence goes out, because SendBoxCommandG does nothing while this is
    // false.
    m_bConnected = true;
    SendBoxCommandG();
    platform_.window.SetTitle(m_strBoxStatus + "connected");
    m_bRedrawBackground = true;
    checked = true;
  }
  platform_.commandBar.CheckMenuItem(res::kCmdConnect, checked);
  RepaintWindow();
}

bool CMainFrame::OpenPort(const std::string& name) {
  // The callback holds this object's pointer, so the reader must end before the object does; the
  // destructor calls ClosePort first for that reason.
  serial::Connection connection = serial::OpenConnection(platform_.serialPorts, platform_.settings.PortDevicePath(name),
                                                         m_nBaudRate, m_bPortBusy != 0, platform_.uiQueue,
                                                         [this](const std::string& block) { TakeBlock(block); });
  if (connection.error != nullptr) {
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

// The order matters: decoding fills the grid that the paint shows and the entries that
// CaptureTrigger may then record.
void CMainFrame::TakeBlock(const std::string& block) {
  serial::UpdateBoxStatus(block, m_strBoxStatus);
  DecodeBlock(block);
  // New data changes cells, not the artwork behind them, so the background is not asked for.
  m_bRedrawBackground = false;
  RepaintWindow();
  CaptureTrigger();
}

void CMainFrame::ShowMessage(const std::string& text, const std::string& caption) {
  platform_.messages.ShowMessage(text, caption, platform::MessageButtons::Ok);
}

int CMainFrame::SendBoxCommand(const std::uint8_t* data, int length, bool awaitReply) {
  if (!m_hPort) return EBADF;
  if (length < 0) return EINVAL;
  // The cast relies on the check above: a length of -1 would otherwise become a huge unsigned
  // count.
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
