#include "serial/reader_thread.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/thread_priority.h"

namespace serial {

using namespace std::chrono_literals;
using platform::SerialDevice;

// What the reader thread and the UI thread share: the hand-off of one block at a time.
struct ReaderThread::Link {
  Link(platform::UiQueue& uiQueue, BlockHandler onBlock) : uiQueue(uiQueue), onBlock(std::move(onBlock)) {}

  // Reader thread: posts `block` to the UI thread and waits until it has been dealt
  // with. False when the reader is to end.
  bool HandOff(const std::shared_ptr<Link>& self, std::string block) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) return false;
      blockPending = true;
    }
    uiQueue.PostToUiThread([self, block = std::move(block)] { self->Deliver(block); });
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !blockPending || stopping; });
    return !stopping;
  }

  // UI thread.
  void Deliver(const std::string& block) {
    // Posted before the connection was closed: nobody wants it any more.
    if (!active) return;
    onBlock(block);
    {
      std::lock_guard<std::mutex> lock(mutex);
      blockPending = false;
    }
    changed.notify_all();
  }

  void ReportPriority(bool lowered) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      priorityLowered = lowered;
    }
    changed.notify_all();
  }

  platform::UiQueue& uiQueue;
  const BlockHandler onBlock;
  bool active = true;  // UI thread only
  std::atomic<bool> running{true};

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  bool blockPending = false;
  std::optional<bool> priorityLowered;
};

namespace {

// The thread routine. It ends when the flash tool owned the port at the start, when a
// read brings fewer than 5 bytes (the device failed or went away), or when Stop() asks.
unsigned ReaderThreadProc(const std::shared_ptr<ReaderThread::Link>& link, SerialDevice& port, bool portBusy) {
  link->ReportPriority(platform::LowerCurrentThreadPriority());
  if (portBusy) return 0;
  std::array<std::uint8_t, kBlockSize> buffer{};
  while (true) {
    switch (port.WaitForInput(kBlockSize, SerialDevice::Clock::now() + 1h)) {
      case SerialDevice::WaitResult::Ready:
        break;
      case SerialDevice::WaitResult::TimedOut:
        continue;
      case SerialDevice::WaitResult::Woken:
        return 0;
      case SerialDevice::WaitResult::Failed:
        // A hang-up: the read brings nothing.
        break;
    }
    buffer[0] = 0;
    const long n = port.Read(buffer.data(), buffer.size());
    if (n < 5) return 0;
    const char* text = reinterpret_cast<const char*>(buffer.data());
    if (!link->HandOff(link, std::string(text, strnlen(text, static_cast<std::size_t>(n))))) return 0;
  }
}

}  // namespace

ReaderThread::ReaderThread(SerialDevice& port, platform::UiQueue& uiQueue, BlockHandler onBlock)
    : port_(port), link_(std::make_shared<Link>(uiQueue, std::move(onBlock))) {}

ReaderThread::~ReaderThread() {
  Stop();
}

ReaderThread::StartResult ReaderThread::Start(bool portBusy) {
  try {
    thread_ = std::thread([link = link_, &port = port_, portBusy] {
      ReaderThreadProc(link, port, portBusy);
      link->running = false;
    });
  } catch (const std::system_error&) {
    link_->running = false;
    return StartResult::NoThread;
  }
  std::unique_lock<std::mutex> lock(link_->mutex);
  // The thread reports at once; one that cannot within the bound is as good as refused.
  link_->changed.wait_for(lock, 5s, [this] { return link_->priorityLowered.has_value(); });
  return link_->priorityLowered.value_or(false) ? StartResult::Running : StartResult::NoPriority;
}

void ReaderThread::Stop() {
  link_->active = false;
  {
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->stopping = true;
  }
  link_->changed.notify_all();
  port_.Wake();
  if (thread_.joinable()) thread_.join();
}

bool ReaderThread::Running() const {
  return link_->running;
}

}  // namespace serial
