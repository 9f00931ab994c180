// The reader thread of one connection. It only does port I/O: it gathers the received
// bytes, without spinning and waking as rarely as a block's bound on the screen allows,
// hands each block of them to the UI thread and waits until the UI thread has dealt with
// it. So only the UI thread ever touches the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/serial_device.h"
#include "platform/shell.h"
#include "platform/thread_priority.h"

namespace serial {

// The screen changes once per this many received bytes.
inline constexpr std::size_t kBlockSize = 280;

// The text of `size` received bytes, which ends at their first zero byte.
std::string BlockText(const std::uint8_t* bytes, std::size_t size);

class ReaderThread {
 public:
  struct Link;

  // Runs on the UI thread with the text of each block (up to its first zero byte).
  using BlockHandler = std::function<void(const std::string& block)>;
  // Runs on the UI thread once the reader has ended because the device failed or hung up.
  using FailureHandler = std::function<void()>;
  enum class StartResult { Running, NoThread, NoPriority };

  // While a Pause lives the reader takes no bytes from the port and does not wait on it,
  // so that the thread holding it may wait for a reply of its own. Move-only; the reader
  // goes on once the last Pause is gone. A Pause may outlive its reader.
  class [[nodiscard]] Pause {
   public:
    Pause() = default;  // holds nothing back
    Pause(Pause&& other) noexcept = default;
    Pause& operator=(Pause&& other) noexcept;
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
    ~Pause();

   private:
    friend class ReaderThread;
    explicit Pause(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    void Release();

    std::shared_ptr<Link> link_;
  };

  // `baudRate` is the line's: the reader rests by it while a block is incomplete. The
  // thread lowers its own priority through `priority`.
  ReaderThread(platform::SerialDevice& port, int baudRate, platform::UiQueue& uiQueue,
               platform::ThreadPriority& priority, BlockHandler onBlock, FailureHandler onFailure = {});
  // Stops the thread.
  ~ReaderThread();
  ReaderThread(const ReaderThread&) = delete;
  ReaderThread& operator=(const ReaderThread&) = delete;

  // Starts the thread below normal priority. With `portBusy` (the flash tool owns the
  // port) it ends at once. On NoPriority the thread runs until Stop().
  StartResult Start(bool portBusy);
  // UI thread: wakes the reader wherever it waits, never waiting for the UI itself, and
  // joins it. A block handed over but not yet dealt with is dropped.
  void Stop();
  // False once the thread has ended, on its own or by Stop().
  bool Running() const;

  // Any thread but the reader's: takes the reader off the port and returns once it is
  // off. A reader that waits for the UI thread is off the port already, so this never
  // waits for the UI; a held-off reader still ends at Stop().
  [[nodiscard]] Pause HoldOff();

 private:
  platform::SerialDevice& port_;
  const int baudRate_;
  platform::ThreadPriority& priority_;
  std::shared_ptr<Link> link_;
  std::thread thread_;
};

}  // namespace serial
