// CONNECT (command 143): opening and closing the serial port, and the UI thread's part of
// each received block.
#include <chrono>

#include "app/main_frame.h"
#include "serial/box_status.h"
#include "serial/reader_thread.h"

namespace {

using namespace std::chrono_literals;

// Reads return at once with what is buffered; writes take at most 10 ms a byte plus 1 s.
constexpr platform::SerialTimeouts kLineTimeouts{0ms, 0ms, 10ms, 1000ms};

}  // namespace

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
    SendBoxCommandG();
    platform_.shell.SetWindowText(m_strBoxStatus + "connected");
    m_bRedrawBackground = true;
    checked = true;
  }
  platform_.shell.CheckMenuItem(res::kCmdConnect, checked);
  RepaintWindow();
}

bool CMainFrame::OpenPort(const std::string& name) {
  const auto fail = [this](const std::string& message) {
    ShowMessage(message, "Error");
    return false;
  };
  // From the open on, every failure closes the port again as `port` goes: left open, it
  // would refuse every later CONNECT.
  const std::string devicePath = platform_.settings.PortDevicePath(name);
  std::unique_ptr<platform::SerialDevice> port = platform_.serialPorts.Open(devicePath);
  if (!port) {
    // The holder goes on a line of its own under the message.
    const std::string holders = platform_.serialPorts.HoldersOf(devicePath);
    return fail(holders.empty() ? "Unable to open the port" : "Unable to open the port\nIn use by " + holders);
  }
  if (!port->Configure(m_nBaudRate)) return fail("Unable to configure the serial port");
  if (!port->SetTimeouts(kLineTimeouts)) return fail("Unable to set the time-out parameters");
  port->SetRts(true);

  auto reader = std::make_unique<serial::ReaderThread>(
      *port, platform_.shell, [this](const std::string& block) { TakeBlock(block); }, [this] { OnLineLost(); });
  switch (reader->Start(m_bPortBusy != 0)) {
    case serial::ReaderThread::StartResult::NoThread:
      return fail("Unable to create the read thread");
    case serial::ReaderThread::StartResult::NoPriority:
      // Ended before the message, whose loop would let its blocks in.
      reader.reset();
      return fail("Unable to set thread priority");
    case serial::ReaderThread::StartResult::Running:
      break;
  }
  // An earlier reader, if any, ends before its port is replaced.
  m_hReadThread = std::move(reader);
  m_hPort = std::move(port);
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
  platform_.shell.SetWindowText("KELVANE: disconnected");
  m_bRedrawBackground = true;
}

void CMainFrame::OnLineLost() {
  // The flash tool owns the port and sees the failure in its own exchanges.
  if (!m_bConnected || m_bPortBusy) return;
  CloseConnection();
  platform_.shell.CheckMenuItem(res::kCmdConnect, false);
  RepaintWindow();
}

void CMainFrame::TakeBlock(const std::string& block) {
  serial::UpdateBoxStatus(block, m_strBoxStatus);
  DecodeBlock(block);
  m_bRedrawBackground = false;
  RepaintWindow();
  CaptureTrigger();
}

void CMainFrame::ShowMessage(const std::string& text, const std::string& caption) {
  platform_.shell.MessageBox(text, caption, platform::MessageButtons::Ok);
}
