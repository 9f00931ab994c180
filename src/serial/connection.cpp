#include "serial/connection.h"

#include <chrono>

#include "platform/failure_reason.h"

namespace serial {
namespace {

using namespace std::chrono_literals;

// Reads return at once with what is buffered; writes take at most 10 ms a byte plus 1 s.
constexpr platform::SerialTimeouts kLineTimeouts{0ms, 0ms, 10ms, 1000ms};

}  // namespace

Connection OpenConnection(platform::SerialPorts& ports, const std::string& devicePath, int baudRate, bool portBusy,
                          platform::UiQueue& uiQueue, platform::ThreadPriority& priority,
                          ReaderThread::BlockHandler onBlock, ReaderThread::FailureHandler onFailure) {
  const auto fail = [](std::string message) { return Connection{nullptr, nullptr, std::move(message)}; };
  // From the open on, every failure closes the port again as `port` goes: left open, it
  // would refuse every later CONNECT.
  std::unique_ptr<platform::SerialDevice> port = ports.Open(devicePath);
  if (!port) {
    // The holder, or else the device and why it refused, goes on a line of its own under
    // the message.
    const std::string holders = ports.HoldersOf(devicePath);
    if (!holders.empty()) return fail("Unable to open the port\nIn use by " + holders);
    return fail(platform::WithReason("Unable to open the port", devicePath, ports.RefusalReason(devicePath)));
  }
  if (!port->Configure(baudRate)) return fail("Unable to configure the serial port");
  if (!port->SetTimeouts(kLineTimeouts)) return fail("Unable to set the time-out parameters");
  port->SetRts(true);

  auto reader =
      std::make_unique<ReaderThread>(*port, baudRate, uiQueue, priority, std::move(onBlock), std::move(onFailure));
  switch (reader->Start(portBusy)) {
    case ReaderThread::StartResult::NoThread:
      return fail("Unable to create the read thread");
    case ReaderThread::StartResult::NoPriority:
      // The reader ends here, before the caller's message, whose loop would let its blocks in.
      return fail("Unable to set thread priority");
    case ReaderThread::StartResult::Running:
      break;
  }
  return Connection{std::move(port), std::move(reader), {}};
}

}  // namespace serial
