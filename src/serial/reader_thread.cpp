#include "serial/reader_thread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "serial/line_pace.h"

namespace serial {

using namespace std::chrono_literals;
using platform::SerialDevice;

namespace {

// What one turn takes off the port at most before it hands on the blocks gathered.
constexpr std::size_t kTakeLimit = std::size_t{16} * 1024;
// A reader leaves the port at once when asked; this only bounds the wait for it.
constexpr auto kLeaveBound = 2s;

}  // namespace

// What the reader thread and the others share: the hand-off of one block at a time, and
// the pauses that keep the reader off the port.
struct ReaderThread::Link {
  Link(platform::UiQueue& uiQueue, BlockHandler onBlock, FailureHandler onFailure)
      : uiQueue(uiQueue), onBlock(std::move(onBlock)), onFailure(std::move(onFailure)) {}

  // Reader thread: posts `block` to the UI thread once the one before has been dealt
  // with. False when the reader is to end.
  bool HandOff(const std::shared_ptr<Link>& self, std::string block) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [this] { return !blockPending || stopping; });
      if (stopping) return false;
      blockPending = true;
    }
    uiQueue.PostToUiThread([self, block = std::move(block)] { self->Deliver(block); });
    return true;
  }

  // Reader thread, on the port: waits until the block handed off has been dealt with, so
  // that the line, not the reader, holds what comes while the UI thread is busy; a holder
  // of the port gets it at once. Waiting here, after a rest, and not right after the
  // hand-off spares the reader a wake a block. False when the reader is to end.
  bool AwaitDelivery() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !blockPending || stopping || holds > 0; });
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

  // Reader thread: tells the UI thread that the device has failed.
  void ReportFailure(const std::shared_ptr<Link>& self) {
    uiQueue.PostToUiThread([self] {
      if (self->active && self->onFailure) self->onFailure();
    });
  }

  // Reader thread: waits while a pause is held; false when the reader is to end.
  bool EnterPort() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return holds == 0 || stopping; });
    if (stopping) return false;
    onPort = true;
    return true;
  }
  void LeavePort() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      onPort = false;
    }
    changed.notify_all();
  }

  // Keeps the reader off `port` until Release(); returns once it is off.
  void Hold(SerialDevice& port) {
    std::unique_lock<std::mutex> lock(mutex);
    ++holds;
    if (!onPort) return;
    changed.notify_all();  // a reader waiting for a delivery leaves the port
    port.Interrupt();
    changed.wait_for(lock, kLeaveBound, [this] { return !onPort; });
    // Off the port now: the waits of the holder are not to be ended.
    port.ClearInterrupt();
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      --holds;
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
  const FailureHandler onFailure;
  bool active = true;  // UI thread only
  std::atomic<bool> running{true};

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  bool blockPending = false;
  int holds = 0;        // Pauses alive
  bool onPort = false;  // the reader waits on or reads from the port
  std::optional<bool> priorityLowered;
};

namespace {

enum class Took { Bytes, Woken, Failed };

// The bound of a watch of the silent line; it only lets the loop go round.
constexpr auto kWatchBound = 1h;

// Waits for the rest of the block that `gathered` has begun, as `pace` says, unless it is
// queued already, and takes everything queued: a terminal refills its buffer from the line
// only once a read has left it nearly empty. `gathered` holds less than a block.
Took TakeQueued(SerialDevice& port, LinePace& pace, std::vector<std::uint8_t>& gathered, ReaderThread::Link& link) {
  const int queuedBefore = port.QueuedIn();
  if (queuedBefore < 0) return Took::Failed;
  const std::size_t missing = kBlockSize - gathered.size();
  Took took = Took::Bytes;
  int queued = queuedBefore;
  if (static_cast<std::size_t>(queuedBefore) < missing) {
    const LinePace::Duration rest = pace.NextRest(missing - static_cast<std::size_t>(queuedBefore));
    const bool watch = rest == LinePace::kWatch;
    const auto start = SerialDevice::Clock::now();
    const SerialDevice::WaitResult waited =
        watch ? port.WaitForInput(static_cast<std::size_t>(queuedBefore) + 1, start + kWatchBound)
              : port.Rest(start + rest);
    const int queuedAfter = port.QueuedIn();
    if (waited == SerialDevice::WaitResult::Failed || queuedAfter < 0) return Took::Failed;
    const std::size_t arrived = static_cast<std::size_t>(std::max(queuedAfter - queuedBefore, 0));
    if (waited == SerialDevice::WaitResult::Woken) {
      // Bytes the wait read ahead belong to the stream still: they are the reader's, not
      // the reply of whoever takes the port now.
      if (queuedAfter == 0) return Took::Woken;
      took = Took::Woken;
    } else {
      pace.Took(arrived, SerialDevice::Clock::now() - start, watch);
    }
    if (queuedAfter == 0) return took;
    queued = queuedAfter;
  }
  if (!link.AwaitDelivery()) return Took::Woken;
  std::array<std::uint8_t, 4096> chunk{};
  std::size_t taken = 0;
  // Only what is queued: the debugger link leaves its read time-outs on the line, and a
  // read of more would then wait for bytes that are not coming. Bytes are queued now, and
  // the count, once known, only grows until the reader takes them.
  while (queued > 0 && taken < kTakeLimit) {
    const long n = port.Read(chunk.data(), std::min(static_cast<std::size_t>(queued), chunk.size()));
    // Bytes were queued: a read that brings none finds the device gone.
    if (n < 0 || (n == 0 && taken == 0)) return Took::Failed;
    if (n == 0) break;
    gathered.insert(gathered.end(), chunk.begin(), chunk.begin() + n);
    taken += static_cast<std::size_t>(n);
    queued = port.QueuedIn();
    if (queued < 0) return Took::Failed;
  }
  return took;
}

// The thread routine. It ends when the flash tool owned the port at the start, when the
// device fails or hangs up (which it reports), or when Stop() asks.
void ReaderThreadProc(const std::shared_ptr<ReaderThread::Link>& link, SerialDevice& port, int baudRate,
                      platform::ThreadPriority& priority, bool portBusy) {
  link->ReportPriority(priority.LowerCurrentThread());
  if (portBusy) return;
  LinePace pace(baudRate);
  // Every block is the next kBlockSize bytes of the stream, whatever pieces they came in.
  std::vector<std::uint8_t> gathered;
  while (true) {
    std::size_t used = 0;
    for (; gathered.size() - used >= kBlockSize; used += kBlockSize) {
      if (!link->HandOff(link, BlockText(gathered.data() + used, kBlockSize))) return;
    }
    gathered.erase(gathered.begin(), gathered.begin() + static_cast<std::ptrdiff_t>(used));

    if (!link->EnterPort()) return;
    const Took took = TakeQueued(port, pace, gathered, *link);
    link->LeavePort();
    if (took == Took::Failed) {
      link->ReportFailure(link);
      return;
    }
  }
}

}  // namespace

std::string BlockText(const std::uint8_t* bytes, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(bytes);
  return std::string(text, strnlen(text, size));
}

ReaderThread::Pause& ReaderThread::Pause::operator=(Pause&& other) noexcept {
  if (this != &other) {
    Release();
    link_ = std::move(other.link_);
  }
  return *this;
}

ReaderThread::Pause::~Pause() {
  Release();
}

void ReaderThread::Pause::Release() {
  if (link_) link_->Release();
  link_.reset();
}

ReaderThread::ReaderThread(SerialDevice& port, int baudRate, platform::UiQueue& uiQueue,
                           platform::ThreadPriority& priority, BlockHandler onBlock, FailureHandler onFailure)
    : port_(port),
      baudRate_(baudRate),
      priority_(priority),
      link_(std::make_shared<Link>(uiQueue, std::move(onBlock), std::move(onFailure))) {}

ReaderThread::~ReaderThread() {
  Stop();
}

ReaderThread::StartResult ReaderThread::Start(bool portBusy) {
  try {
    thread_ = std::thread([link = link_, &port = port_, baudRate = baudRate_, &priority = priority_, portBusy] {
      ReaderThreadProc(link, port, baudRate, priority, portBusy);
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

ReaderThread::Pause ReaderThread::HoldOff() {
  link_->Hold(port_);
  return Pause(link_);
}

}  // namespace serial
