#include "flash/ocd_link.h"

#include <algorithm>
#include <thread>

#include "platform/c_locale.h"

namespace flash {

using namespace std::chrono_literals;
using Clock = platform::SerialDevice::Clock;

namespace {

// Reads wait at most 100 ms + 1 ms per byte; writes (and the drain after them) likewise.
constexpr platform::SerialTimeouts kLinkTimeouts{1ms, 100ms, 1ms, 100ms};
// Emptying the queues before the question: what the line still holds at the old rate.
constexpr auto kQueueBound = 1s;
// How long the line must stay quiet, in characters at its own rate, before the break.
constexpr long kQuietCharacters = 3;
// However fast the question is answered, the break lasts long enough for the debugger to
// see it.
constexpr auto kMinimumBreak = 20ms;
// The chip's mass erase takes well under a second; a status that has not come back to
// idle within this is an erase that will not end.
constexpr auto kEraseBound = 3s;

// The longest exchange: a program write of 5 + 23 bytes.
constexpr std::size_t kExchangeSize = 5 + kMaxProgramWrite;
using ExchangeBuffer = std::array<std::uint8_t, kExchangeSize>;

constexpr std::uint8_t kReadProgram = 0x0B;
constexpr std::uint8_t kWriteProgram = 0x0A;
constexpr std::size_t kProgramHead = 5;  // command, address high and low, size high and low
constexpr std::uint8_t kStatusEcho = 0x05;
constexpr std::uint8_t kDebugModeControl = 0x80;
constexpr std::size_t kEraseStatusByte = 4;

constexpr char kConfigureMessage[] = "Unable to configure the serial port";
constexpr char kReadingDataMessage[] = "Error Reading data - check FLASH cable";
constexpr char kOcdStatusMessage[] = "Error Reading OCD Status - check FLASH cable";
constexpr char kControllerMessage[] = "Error writing FLASH Controller - check FLASH cable";
constexpr char kEraseWaitMessage[] = "Error waiting for FLASH Erase - check FLASH cable";
constexpr char kWritingDataMessage[] = "Error writing data - check FLASH cable";
constexpr char kFlashCrcMessage[] = "Error getting CRC - check FLASH cable";
constexpr char kReadingBlockMessage[] = "Error Reading FLASH data - check FLASH cable";
constexpr char kSaveCrcMessage[] = "Error Reading CRC data - check FLASH cable";
constexpr char kErasedNotice[] = "Flash Memory Erased";

// The bytes of one command and how many come back (its echo, then the answer).
struct Command {
  std::array<std::uint8_t, 8> bytes;
  std::uint8_t length;
  std::uint8_t readBack;
};

constexpr Command kSync = {{0x80}, 1, 2};
constexpr Command kReadDebugControl = {{0x05}, 1, 2};
constexpr Command kEnterDebugMode = {{0x04, 0x80}, 2, 2};
constexpr Command kDebugModeWithReset = {{0x04, 0x81}, 2, 2};
constexpr Command kReadRevision = {{0x00}, 1, 3};
// Flash control 0x00, page 0x00, frequency 0x4800 (18432 kHz, the system clock).
constexpr Command kSetUpController = {{0x08, 0x0F, 0xF8, 0x04, 0x00, 0x00, 0x48, 0x00}, 8, 8};
constexpr Command kLockFlash = {{0x08, 0x0F, 0xF8, 0x01, 0x00}, 5, 5};
constexpr Command kFirstUnlock = {{0x08, 0x0F, 0xF8, 0x01, 0x73}, 5, 5};
constexpr Command kSecondUnlock = {{0x08, 0x0F, 0xF8, 0x01, 0x8C}, 5, 5};
constexpr Command kMassErase = {{0x08, 0x0F, 0xF8, 0x01, 0x63}, 5, 5};
constexpr Command kReadFlashStatus = {{0x09, 0x0F, 0xF8, 0x01}, 4, 5};
constexpr Command kReadCrc = {{0x0E}, 1, 3};
constexpr Command kLeaveDebug = {{0x04, 0x00}, 2, 1};

// What a step does with a good read-back.
enum class Then { Next, CheckDebugStatus, ShowRevision, PollUntilErased, ShowCrc };

}  // namespace

struct OcdLink::Step {
  Command command;
  const char* failure;  // shown when the exchange fails; nullptr: the outcome is not examined
  Then then = Then::Next;
};

namespace {

using Step = OcdLink::Step;

constexpr Step kEnterDebug[] = {
    {kSync, kReadingDataMessage},
    {kReadDebugControl, kReadingDataMessage},
    {kReadDebugControl, kReadingDataMessage},
    {kEnterDebugMode, kReadingDataMessage},
    {kReadDebugControl, kReadingDataMessage, Then::CheckDebugStatus},
    {kDebugModeWithReset, kReadingDataMessage},
    {kReadDebugControl, kReadingDataMessage},
    {kReadRevision, kReadingDataMessage, Then::ShowRevision},
};

constexpr Step kEraseAndUnlock[] = {
    {kSetUpController, kControllerMessage}, {kLockFlash, kControllerMessage},
    {kFirstUnlock, kControllerMessage},     {kSecondUnlock, kControllerMessage},
    {kMassErase, kControllerMessage},       {kReadFlashStatus, kEraseWaitMessage, Then::PollUntilErased},
    {kSetUpController, kControllerMessage}, {kLockFlash, kControllerMessage},
    {kFirstUnlock, kControllerMessage},     {kSecondUnlock, kControllerMessage},
};

constexpr Step kClosingAfterFlash[] = {
    {kLockFlash, kWritingDataMessage},
    {kReadCrc, kFlashCrcMessage, Then::ShowCrc},
    {kLeaveDebug, nullptr},
};

constexpr Step kClosingAfterSave[] = {
    {kLockFlash, nullptr},
    {kReadCrc, kSaveCrcMessage, Then::ShowCrc},
    {kReadDebugControl, kReadingDataMessage},
    {kLeaveDebug, kReadingDataMessage},
};

constexpr Step kLeaving[] = {
    {kLeaveDebug, nullptr},
};

int Signed(std::uint8_t byte) {
  return static_cast<std::int8_t>(byte);
}

}  // namespace

std::string FlashCrcText(std::uint8_t high, std::uint8_t low) {
  return platform::FormatC("FLASH CRC: %2d%2d", Signed(high), Signed(low));
}

std::string OcdVersionText(std::uint8_t major, std::uint8_t minor) {
  return platform::FormatC("OCD VERSION: %d.%d", Signed(major), Signed(minor));
}

OcdLink::OcdLink(platform::SerialDevice* port, int lineBaudRate, Prompts& prompts)
    : port_(port), lineBaudRate_(lineBaudRate), prompts_(prompts) {}

int OcdLink::OcdExchange(std::uint8_t* buffer, std::size_t n, std::size_t m) {
  if (const int error = port_->Write(buffer, n); error != 0) return error;
  const auto drained = Clock::now() + kLinkTimeouts.writeConstant + kLinkTimeouts.writePerByte * static_cast<long>(n);
  if (!port_->WaitForOutput(0, drained)) return 1;
  // One wake when the whole answer is there (the terminal counts its bytes), then one read:
  // the exchange ends with the answer's last byte.
  const auto answered = Clock::now() + kLinkTimeouts.readConstant + kLinkTimeouts.readPerByte * static_cast<long>(m);
  const bool whole = port_->WaitForInput(m, answered) == platform::SerialDevice::WaitResult::Ready;
  // A short answer is still taken as far as it came, so that it cannot shift the next one.
  const std::size_t came = whole ? m : std::min(m, static_cast<std::size_t>(std::max(port_->QueuedIn(), 0)));
  const long got = port_->Read(buffer, came);
  return whole && got == static_cast<long>(m) ? 0 : 1;
}

LinkAnswer OcdLink::OcdOpenLink(const std::string& question, LinkSetupOrder order) {
  const auto setRate = [this] {
    atLinkRate_ = port_ != nullptr && port_->Configure(kOcdBaudRate);
    if (atLinkRate_) return true;
    prompts_.Fail(kConfigureMessage);
    return false;
  };
  const auto setTimeouts = [this] {
    if (port_ != nullptr && port_->SetTimeouts(kLinkTimeouts)) return true;
    prompts_.Fail(kTimeoutsMessage);
    return false;
  };
  const bool set = order == LinkSetupOrder::RateFirst ? setRate() && setTimeouts() : setTimeouts() && setRate();
  if (!set) return LinkAnswer::Failed;

  // A queue that will not drain or empty is left to the first exchange, which then fails.
  port_->WaitForOutput(0, Clock::now() + kQueueBound);
  EmptyReceiveQueue();

  // From here on nothing is emptied: the port's own receiver reads the held break as one
  // 0x00, which is the first of the sync's two bytes.
  port_->SetBreak(true);
  const auto breakEnds = Clock::now() + kMinimumBreak;
  const bool yes = prompts_.Ask(question, AskButtons::YesNo);
  std::this_thread::sleep_until(breakEnds);
  port_->SetBreak(false);
  if (yes) return LinkAnswer::Yes;
  if (!OcdRestoreBaud()) prompts_.Fail(kConfigureMessage);
  return LinkAnswer::No;
}

// Empties the queue until the line has been quiet for a few characters at its own rate: a
// byte the box was still sending as the rate changed arrives after the first emptying.
void OcdLink::EmptyReceiveQueue() {
  const auto until = Clock::now() + kQueueBound;
  const auto quiet = std::chrono::microseconds(kQuietCharacters * 10 * 1'000'000L / std::max(lineBaudRate_, 1));
  std::uint8_t scrap[64];
  while (Clock::now() < until) {
    const int queued = port_->QueuedIn();
    if (queued > 0) {
      port_->Read(scrap, std::min(sizeof scrap, static_cast<std::size_t>(queued)));
    } else if (queued < 0 || port_->WaitForInput(1, std::min(until, Clock::now() + quiet)) !=
                                 platform::SerialDevice::WaitResult::Ready) {
      return;
    }
  }
}

bool OcdLink::OcdEnterDebug() {
  return RunSequence(kEnterDebug, nullptr);
}

bool OcdLink::OcdPrepareFlash() {
  return OcdOpenLink("Erase and Flash Data?", LinkSetupOrder::RateFirst) == LinkAnswer::Yes && OcdEnterDebug() &&
         RunSequence(kEraseAndUnlock, nullptr);
}

bool OcdLink::OcdWriteProgram(std::uint16_t address, std::span<const std::uint8_t> data) {
  if (data.empty() || data.size() > kMaxProgramWrite) return false;
  ExchangeBuffer buffer{kWriteProgram, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
                        0x00, static_cast<std::uint8_t>(data.size())};
  std::copy(data.begin(), data.end(), buffer.begin() + kProgramHead);
  const std::size_t length = kProgramHead + data.size();
  return OcdExchange(buffer.data(), length, length) == 0;
}

std::optional<ProgramBlockReadBack> OcdLink::OcdReadProgram(std::uint16_t address) {
  ExchangeBuffer buffer{kReadProgram, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0x00,
                        kDumpRecordBytes};
  if (OcdExchange(buffer.data(), kProgramHead, kProgramHead + kDumpRecordBytes) != 0) {
    prompts_.Fail(kReadingBlockMessage);
    return std::nullopt;
  }
  ProgramBlockReadBack block{buffer[1], buffer[2], buffer[4]};
  std::copy_n(buffer.begin() + kProgramHead, kDumpRecordBytes, block.data.begin());
  return block;
}

bool OcdLink::OcdCloseAfterFlash(const CrcHandler& onCrc) {
  if (!RunSequence(kClosingAfterFlash, &onCrc)) return false;
  OcdRestoreBaud();
  return true;
}

bool OcdLink::OcdCloseAfterSave(const CrcHandler& onCrc) {
  if (!RunSequence(kClosingAfterSave, &onCrc)) return false;
  OcdRestoreBaud();
  return true;
}

void OcdLink::OcdLeaveDebug() {
  RunSequence(kLeaving, nullptr);
  OcdRestoreBaud();
}

bool OcdLink::OcdRestoreBaud() {
  if (!port_->Configure(lineBaudRate_)) return false;
  atLinkRate_ = false;
  return true;
}

bool OcdLink::RunSequence(std::span<const Step> steps, const CrcHandler* onCrc) {
  return std::all_of(steps.begin(), steps.end(), [&](const Step& step) { return RunStep(step, onCrc); });
}

bool OcdLink::RunStep(const Step& step, const CrcHandler* onCrc) {
  ExchangeBuffer buffer{};
  std::copy_n(step.command.bytes.begin(), step.command.length, buffer.begin());
  if (OcdExchange(buffer.data(), step.command.length, step.command.readBack) != 0) {
    if (step.failure == nullptr) return true;
    prompts_.Fail(step.failure);
    return false;
  }
  switch (step.then) {
    case Then::Next:
      return true;
    case Then::CheckDebugStatus:
      if (buffer[0] == kStatusEcho || buffer[1] == kDebugModeControl) return true;
      prompts_.Fail(kOcdStatusMessage);
      return false;
    case Then::ShowRevision:
      prompts_.Tell(OcdVersionText(buffer[1], buffer[2]));
      return true;
    case Then::PollUntilErased:
      return PollUntilErased(step, buffer.data());
    case Then::ShowCrc:
      prompts_.Tell(FlashCrcText(buffer[1], buffer[2]));
      if (onCrc != nullptr && *onCrc) (*onCrc)(static_cast<std::uint16_t>(buffer[1] << 8 | buffer[2]));
      return true;
  }
  return true;
}

// The first poll has been made; the status byte goes on being read until it shows idle.
bool OcdLink::PollUntilErased(const Step& step, std::uint8_t* buffer) {
  const auto until = Clock::now() + kEraseBound;
  while (buffer[kEraseStatusByte] != 0x00) {
    std::copy_n(step.command.bytes.begin(), step.command.length, buffer);
    if (Clock::now() >= until || OcdExchange(buffer, step.command.length, step.command.readBack) != 0) {
      prompts_.Fail(step.failure);
      return false;
    }
  }
  prompts_.Tell(kErasedNotice);
  return true;
}

}  // namespace flash
