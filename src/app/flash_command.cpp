// "FLASH ...": the file dialog, the port held busy for the whole load, and what follows
// each way the load can end.
#include <algorithm>

#include "app/frame_prompts.h"
#include "app/main_frame.h"
#include "flash/flash_load.h"
#include "flash/progress_row.h"
#include "platform/termination_hold.h"
#include "serial/reader_thread.h"

namespace {

// Without a port every write would fail and say so, one message after another.
constexpr char kNotConnectedMessage[] = "Not connected: CONNECT to the box before FLASH";
constexpr std::int32_t kDashCell = 260;

// Set for the lifetime of the object, cleared on every way out.
class PortBusy {
 public:
  explicit PortBusy(std::int32_t& flag) : flag_(flag) { flag_ = 1; }
  ~PortBusy() { flag_ = 0; }
  PortBusy(const PortBusy&) = delete;
  PortBusy& operator=(const PortBusy&) = delete;

 private:
  std::int32_t& flag_;
};

}  // namespace

void CMainFrame::OnFlash() {
  flash::LoadEnd end;
  {
    const PortBusy busy(m_bPortBusy);
    // Closing the window lets the load finish: so do signals, however many.
    const platform::TerminationHold hold;
    end = RunFlashLoad();
  }
  // A line lost during the load was left to the load; it shows now as it would have, and
  // takes the G sentence with it. The reader, held off, may not have seen it yet.
  if (m_hPort && (m_hPort->HungUp() || (m_hReadThread && !m_hReadThread->Running()))) OnLineLost();
  if (flash::ClearsProgressRow(end)) std::fill_n(m_nGrid[0], flash::kProgressCells, kDashCell);
  if (flash::Repaints(end)) {
    m_bRedrawBackground = true;
    RepaintWindow();
  }
  if (flash::SendsCommandG(end)) SendBoxCommandG();
}

flash::LoadEnd CMainFrame::RunFlashLoad() {
  FramePrompts prompts(*this, platform_.messages);
  if (!m_hPort) {
    prompts.Fail(kNotConnectedMessage);
    return flash::LoadEnd::NothingSent;
  }
  platform::FileDialogRequest request;
  request.save = false;
  request.defaultExtension = "txt";
  request.initialName = "*.txt";
  request.filter = "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||";
  const platform::FileDialogResult chosen = platform_.dialogs.RunFileDialog(request);

  FrameLoadDisplay display(*this, platform_.window);
  flash::FlashLoad load(*m_hPort, m_nBaudRate, prompts, display);
  // The box's answers are the load's alone: the reader stays off the port meanwhile.
  const serial::ReaderThread::Pause pause = m_hReadThread ? m_hReadThread->HoldOff() : serial::ReaderThread::Pause();
  const platform::LowLatency lowLatency(m_hPort.get());
  // After Cancel nothing is opened, not even a file that happens to be named "*.txt".
  return load.Run(flash::ReadCheckedImage(chosen.accepted ? chosen.path : std::string()));
}
