#include "platform/win32/win32_serial.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/failure_reason.h"
#include "platform/port_names.h"
#include "platform/win32/wide_text.h"

// The driver's own read and write time-outs stay off (COMMTIMEOUTS all zero: a read ends
// when all its bytes have come, a write when all have gone), and every wait is bounded here
// by WaitForMultipleObjects and CancelIoEx. That is right on Windows, and it keeps away
// from what Wine does otherwise on a port mapped to a pseudo-terminal: MAXDWORD/MAXDWORD
// read time-outs are not honoured, an overlapped read with a total time-out sometimes never
// ends while bytes trickle in, and one that does time out fails with ERROR_TIMEOUT.
// WaitCommEvent is not used either: under Wine it ends at once on a pseudo-terminal, which
// would turn a wait into a spin. A wait for input instead reads one byte, which ends the
// moment a byte arrives.

namespace platform {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = SerialDevice::Clock;

// How long a read of bytes the driver already holds may take (it ends at once unless another
// thread took them first).
constexpr milliseconds kQueuedReadBound{100};
// A cancelled transfer ends at once on Windows and under Wine; one that has not ended after
// this leaves the device failed.
constexpr DWORD kCancelBoundMs = 5000;

DWORD MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

// A line without modem control lines or break (a pseudo-terminal under Wine) refuses these;
// that is no failure of the device.
bool RefusedAsUnsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_GEN_FAILURE;
}

bool LineFunction(HANDLE handle, DWORD function) {
  return EscapeCommFunction(handle, function) != 0 || RefusedAsUnsupported(GetLastError());
}

// n of "COMn" or "COMn:" (any case, n from 1), nothing for any other name.
std::optional<int> ComNumber(std::string name) {
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name.size() < 4 || (name[0] != 'C' && name[0] != 'c') || (name[1] != 'O' && name[1] != 'o') ||
      (name[2] != 'M' && name[2] != 'm') || name[3] == '0') {
    return std::nullopt;
  }
  int number = 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || number > 9999) return std::nullopt;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// The transfer's OVERLAPPED and bytes on the heap: a transfer that does not end when it is
// cancelled keeps them, and the device gives up on it.
struct Pending {
  OVERLAPPED overlapped{};
  std::vector<std::uint8_t> bytes;
};

}  // namespace

std::string Win32DevicePath(const std::string& name) {
  const std::optional<int> number = ComNumber(name);
  return number ? "\\\\.\\COM" + std::to_string(*number) : name;
}

Win32SerialDevice::Win32SerialDevice(HANDLE handle, HANDLE wakeEvent) : handle_(handle), wakeEvent_(wakeEvent) {}

Win32SerialDevice::~Win32SerialDevice() {
  CloseHandle(handle_);
  CloseHandle(wakeEvent_);
}

bool Win32SerialDevice::Configure(int baudRate) {
  if (baudRate <= 0) return false;
  std::lock_guard<std::mutex> lock(stateMutex_);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle_, &dcb)) return false;
  dcb.BaudRate = static_cast<DWORD>(baudRate);
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = rtsRaised_ ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = FALSE;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  if (!SetCommState(handle_, &dcb)) return false;
  // Check that the parts that matter took.
  DCB now{};
  now.DCBlength = sizeof now;
  if (!GetCommState(handle_, &now) || now.BaudRate != dcb.BaudRate || now.ByteSize != 8 || now.Parity != NOPARITY) {
    return false;
  }
  baudRate_.store(baudRate);
  return true;
}

bool Win32SerialDevice::SetTimeouts(const SerialTimeouts& timeouts) {
  // A device that has gone away refuses, as it refuses everything else.
  DWORD in = 0;
  DWORD out = 0;
  if (!DriverQueues(in, out)) return false;
  return timeouts_.Set(timeouts);
}

bool Win32SerialDevice::SetRts(bool raised) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  rtsRaised_ = raised;
  return LineFunction(handle_, raised ? SETRTS : CLRRTS);
}

bool Win32SerialDevice::SetBreak(bool on) {
  const BOOL done = on ? SetCommBreak(handle_) : ClearCommBreak(handle_);
  return done != 0 || RefusedAsUnsupported(GetLastError());
}

bool Win32SerialDevice::DriverQueues(DWORD& in, DWORD& out) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(handle_, &errors, &status)) return false;
  in = status.cbInQue;
  out = status.cbOutQue;
  return true;
}

int Win32SerialDevice::QueuedIn() {
  DWORD in = 0;
  DWORD out = 0;
  if (!DriverQueues(in, out)) return -1;
  return static_cast<int>(std::min<std::size_t>(in + TakenAside(), INT_MAX));
}

int Win32SerialDevice::QueuedOut() {
  DWORD in = 0;
  DWORD out = 0;
  if (!DriverQueues(in, out)) return -1;
  return static_cast<int>(std::min<DWORD>(out, INT_MAX));
}

Win32SerialDevice::IoResult Win32SerialDevice::Transfer(bool write, void* data, DWORD size, Clock::time_point deadline,
                                                        bool wakeable, DWORD& moved) {
  moved = 0;
  auto pending = std::make_unique<Pending>();
  pending->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (pending->overlapped.hEvent == nullptr) return IoResult::Failed;
  if (write)
    pending->bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  else
    pending->bytes.resize(size);
  const BOOL started = write ? WriteFile(handle_, pending->bytes.data(), size, nullptr, &pending->overlapped)
                             : ReadFile(handle_, pending->bytes.data(), size, nullptr, &pending->overlapped);
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    CloseHandle(pending->overlapped.hEvent);
    return IoResult::Failed;
  }
  const HANDLE events[2] = {pending->overlapped.hEvent, wakeEvent_};
  const DWORD which = WaitForMultipleObjects(wakeable ? 2 : 1, events, FALSE, MillisecondsUntil(deadline));
  IoResult result = IoResult::Done;
  if (which == WAIT_OBJECT_0 + 1) {
    result = IoResult::Woken;
  } else if (which == WAIT_TIMEOUT) {
    result = IoResult::TimedOut;
  } else if (which != WAIT_OBJECT_0) {
    result = IoResult::Failed;
  }
  if (result != IoResult::Done) {
    CancelIoEx(handle_, &pending->overlapped);
    if (WaitForSingleObject(pending->overlapped.hEvent, kCancelBoundMs) != WAIT_OBJECT_0) {
      // The system still owns the OVERLAPPED and the bytes: they are left to it.
      pending.release();
      return IoResult::Failed;
    }
  }
  if (!GetOverlappedResult(handle_, &pending->overlapped, &moved, FALSE)) {
    const DWORD error = GetLastError();
    // Cancelled by us; Wine reports a read that its own time-out ended with ERROR_TIMEOUT.
    if (error != ERROR_OPERATION_ABORTED && error != ERROR_TIMEOUT) result = IoResult::Failed;
  } else if (result != IoResult::Failed && moved == size) {
    // It ended while the wait ended for another reason.
    result = IoResult::Done;
  }
  CloseHandle(pending->overlapped.hEvent);
  if (!write) std::copy_n(pending->bytes.begin(), moved, static_cast<std::uint8_t*>(data));
  return result;
}

std::size_t Win32SerialDevice::TakenAside() {
  return aside_.Size();
}

bool Win32SerialDevice::TakeAside(DWORD limit) {
  std::vector<std::uint8_t> chunk(limit);
  DWORD moved = 0;
  const IoResult result = Transfer(false, chunk.data(), limit, Clock::now() + kQueuedReadBound, false, moved);
  aside_.Append(
      [&](std::deque<std::uint8_t>& aside) { aside.insert(aside.end(), chunk.begin(), chunk.begin() + moved); });
  return result != IoResult::Failed;
}

SerialDevice::WaitResult Win32SerialDevice::WaitForInput(std::size_t count, Clock::time_point deadline) {
  while (true) {
    DWORD in = 0;
    DWORD out = 0;
    if (!DriverQueues(in, out)) return WaitResult::Failed;
    if (in + TakenAside() >= count) return WaitResult::Ready;
    if (Clock::now() >= deadline) return WaitResult::TimedOut;
    // What is queued goes aside, so that the one-byte read below waits for the next arrival.
    if (in > 0 && !TakeAside(in)) return WaitResult::Failed;
    std::uint8_t byte = 0;
    DWORD moved = 0;
    const IoResult result = Transfer(false, &byte, 1, deadline, true, moved);
    if (moved == 1) aside_.Append([byte](std::deque<std::uint8_t>& aside) { aside.push_back(byte); });
    if (result == IoResult::Failed) return WaitResult::Failed;
    if (result == IoResult::Woken) return TakenAside() >= count ? WaitResult::Ready : WaitResult::Woken;
  }
}

long Win32SerialDevice::Read(std::uint8_t* buffer, std::size_t size) {
  // Whatever came within the bound is read; the caller sees how much.
  if (const auto deadline = ReadDeadline(timeouts_.Get(), size)) WaitForInput(size, *deadline);
  std::size_t done = aside_.Take(buffer, size);
  if (done == size) return static_cast<long>(done);
  DWORD in = 0;
  DWORD out = 0;
  if (!DriverQueues(in, out)) return done == 0 ? -1 : static_cast<long>(done);
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, in));
  if (wanted == 0) return static_cast<long>(done);
  DWORD moved = 0;
  const IoResult result = Transfer(false, buffer + done, wanted, Clock::now() + kQueuedReadBound, false, moved);
  done += moved;
  if (result == IoResult::Failed && done == 0) return -1;
  return static_cast<long>(done);
}

int Win32SerialDevice::Write(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto deadline = WriteDeadline(timeouts_.Get(), size);
  DWORD moved = 0;
  const IoResult result =
      Transfer(true, const_cast<std::uint8_t*>(data), static_cast<DWORD>(size), deadline, false, moved);
  // A write cut short by its time-out counts as done, as on the other systems.
  return result == IoResult::Failed ? EIO : 0;
}

bool Win32SerialDevice::WaitForOutput(std::size_t count, Clock::time_point deadline) {
  while (true) {
    DWORD in = 0;
    DWORD out = 0;
    if (!DriverQueues(in, out)) return false;
    if (out <= count) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // The queue empties at the line's rate.
    const microseconds pause = DrainPause(out, count, baudRate_.load());
    std::this_thread::sleep_until(std::min<Clock::time_point>(now + pause, deadline));
  }
}

SerialDevice::WaitResult Win32SerialDevice::Rest(Clock::time_point until) {
  // Only the wake event ends it early: arrivals wait in the driver until the rest is over.
  switch (WaitForSingleObject(wakeEvent_, MillisecondsUntil(until))) {
    case WAIT_OBJECT_0:
      return WaitResult::Woken;
    case WAIT_TIMEOUT:
      return HungUp() ? WaitResult::Failed : WaitResult::TimedOut;
    default:
      return WaitResult::Failed;
  }
}

bool Win32SerialDevice::HungUp() {
  // A port whose adapter has gone fails its queue query.
  DWORD in = 0;
  DWORD out = 0;
  return !DriverQueues(in, out);
}

void Win32SerialDevice::Wake() {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  closing_ = true;
  SetEvent(wakeEvent_);
}

void Win32SerialDevice::Interrupt() {
  SetEvent(wakeEvent_);
}

void Win32SerialDevice::ClearInterrupt() {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  if (!closing_) ResetEvent(wakeEvent_);
}

std::unique_ptr<SerialDevice> Win32SerialPorts::Open(const std::string& devicePath) {
  if (devicePath.empty()) return nullptr;
  // Share mode 0: a port is never shared; a second opener gets ERROR_ACCESS_DENIED.
  const HANDLE handle = CreateFileW(WideFromUtf8(Win32DevicePath(devicePath)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  COMMTIMEOUTS noTimeouts{};
  const HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (GetFileType(handle) != FILE_TYPE_CHAR || !GetCommState(handle, &dcb) || !SetCommTimeouts(handle, &noTimeouts) ||
      wake == nullptr) {
    if (wake != nullptr) CloseHandle(wake);
    CloseHandle(handle);
    return nullptr;
  }
  // Bytes that arrived while nobody listened are stale.
  PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  return std::make_unique<Win32SerialDevice>(handle, wake);
}

std::string Win32SerialPorts::RefusalReason(const std::string& devicePath) {
  if (devicePath.empty()) return "no device is set for the port";
  const HANDLE handle = CreateFileW(WideFromUtf8(Win32DevicePath(devicePath)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    switch (error) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_BAD_UNIT:
        return "no such device";
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
        return "the port is in use by another program";
      default:
        return SystemErrorText(ErrnoFromWin32(error));
    }
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  const bool serial = GetFileType(handle) == FILE_TYPE_CHAR && GetCommState(handle, &dcb);
  CloseHandle(handle);
  return serial ? std::string() : "not a serial port";
}

std::vector<SerialDeviceName> Win32SerialPorts::ListDevices() {
  // Every DOS device name, null-separated; the buffer grows until they fit.
  std::vector<wchar_t> names(16 * 1024);
  while (QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size())) == 0) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() > (1u << 22)) return {};
    names.resize(names.size() * 2);
  }
  std::map<int, SerialDeviceName> ports;
  for (const wchar_t* name = names.data(); *name != L'\0'; name += std::wcslen(name) + 1) {
    const std::string text = Utf8FromWide(name);
    const std::optional<int> number = ComNumber(text);
    if (!number) continue;
    wchar_t target[MAX_PATH] = {};
    const bool known = QueryDosDeviceW(name, target, MAX_PATH) != 0;
    ports[*number] = {Win32DevicePath(text),
                      "COM" + std::to_string(*number) + (known ? ", " + Utf8FromWide(target) : "")};
  }
  std::vector<SerialDeviceName> listed;
  for (auto& [number, port] : ports) listed.push_back(std::move(port));
  return listed;
}

}  // namespace platform
