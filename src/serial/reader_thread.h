// The reader thread of one connection. It only does port I/O: it waits, without spinning,
// until a block of bytes is queued, reads it, hands it to the UI thread and waits until
// the UI thread has dealt with it. So only the UI thread ever touches the record.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/serial_device.h"
#include "platform/shell.h"

namespace serial {

// The screen changes once per this many received bytes.
inline constexpr std::size_t kBlockSize = 280;

class ReaderThread {
 public:
  // Runs on the UI thread with the text of each block (up to its first zero byte).
  using BlockHandler = std::function<void(const std::string& block)>;
  enum class StartResult { Running, NoThread, NoPriority };

  ReaderThread(platform::SerialDevice& port, platform::UiQueue& uiQueue, BlockHandler onBlock);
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

  struct Link;

 private:
  platform::SerialDevice& port_;
  std::shared_ptr<Link> link_;
  std::thread thread_;
};

}  // namespace serial
