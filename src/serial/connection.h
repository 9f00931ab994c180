// Opening the serial line of a connection and starting its reader.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_device.h"
#include "platform/shell.h"
#include "serial/reader_thread.h"

namespace serial {

// An open line with its running reader, or the message that says why there is none.
struct Connection {
  std::unique_ptr<platform::SerialDevice> device;
  std::unique_ptr<ReaderThread> reader;  // reads `device`: goes before it
  std::string error;                     // empty when the line is open
};

// Opens `devicePath` raw at `baudRate` with RTS raised and starts its reader, which hands
// each block to `onBlock` on the UI thread, and a line that fails or goes away to
// `onFailure`. On failure nothing is left open or running; a port that another program
// holds names the holder in the message where it can.
Connection OpenConnection(platform::SerialPorts& ports, const std::string& devicePath, int baudRate, bool portBusy,
                          platform::UiQueue& uiQueue, ReaderThread::BlockHandler onBlock,
                          ReaderThread::FailureHandler onFailure);

}  // namespace serial
