/*
 * Settles which serial line a command uses, opens it, writes 8-byte sentences to it and waits
 * until the run is over. ChooseLine's result feeds OpenBoxLine, which fills the connection that
 * RunLine then watches together with a block counter advanced elsewhere. RunLine only classifies
 * the ending; ReportEnding turns that into a message and an exit status. SentenceCheck wraps
 * ReportEnding and can turn a quiet ending into a failure when none of the blocks it was fed held
 * a known sentence.
 */
#include "cli/box_line.h"

#include "cli/exit_status.h"
#include "platform/c_locale.h"
#include "platform/port_names.h"
#include "serial/box_commands.h"

namespace cli {

std::optional<LineChoice> ChooseLine(const Options& options, Console& console) {
  platform::SettingsSource& source = console.settings;
  const settings::StoredSettings stored = settings::ReadStoredSettings(source);
  LineChoice line;
  // Each option overrides its own setting alone, so a given rate can go with the stored port.
  line.baudRate = options.baud.value_or(stored.baudRate);
  line.captureInterval = options.interval.value_or(stored.captureInterval);
  if (!options.port) {
    line.portName = platform::PortName(stored.comPort);
    line.devicePath = source.PortDevicePath(line.portName);
    return line;
  }
  line.portName = *options.port;
  if (platform::IsDevicePath(line.portName)) {
    line.devicePath = line.portName;
    return line;
  }
  // COM8 and COM8: alike, mapped as the window maps them.
  const std::string name = line.portName.back() == ':' ? line.portName : line.portName + ":";
  // The colon is added for the lookup only: COM8 is checked and mapped as COM8:, while portName
  // and the message keep COM8.
  if (!platform::PortNumber(name)) {
    std::fprintf(console.err, "kelvane-cli: --port %s: expected COM1 to COM11 or a device path\n",
                 line.portName.c_str());
    return std::nullopt;
  }
  line.devicePath = source.PortDevicePath(name);
  return line;
}

int OpenBoxLine(const LineChoice& line, Console& console, serial::ReaderThread::BlockHandler onBlock,
                serial::Connection& connection) {
  // A line that goes away ends the reader, which RunLine sees.
  connection = serial::OpenConnection(console.ports, line.devicePath, line.baudRate, false, console.loop,
                                      console.threadPriority, std::move(onBlock), {});
  if (!connection.error.empty()) {
    console.messages.ShowMessage(connection.error, "Error", platform::MessageButtons::Ok);
    return kExitPort;
  }
  return SendSentence(connection, serial::kBoxCommandG, console);
}

int SendSentence(serial::Connection& connection, const char* sentence, Console& console) {
  // Exactly 8 bytes are read, with no look for a terminator, so `sentence` must point to at least
  // 8.
  const int result =
      serial::SendBoxCommand(*connection.device, {reinterpret_cast<const std::uint8_t*>(sentence), 8}, false);
  if (result == 0) return kExitDone;
  console.messages.ShowMessage(platform::FormatC("Unable to write to serial port: code =%d", result), "Error",
                               platform::MessageButtons::Ok);
  return kExitBox;
}

Ending RunLine(Console& console, const serial::Connection& connection, const long& blocks,
               const std::function<bool()>& done, platform::ConsoleLoop::Clock::time_point deadline) {
  using Clock = platform::ConsoleLoop::Clock;
  while (true) {
    // Taken afresh each round, so every new block restarts the silence limit. The wait ends at the
    // earlier limit: with the deadline 4 s away it lasts at most 4 s, not 10.
    const long seen = blocks;
    const Clock::time_point silentAt = Clock::now() + kSilenceLimit;
    const auto result = console.loop.RunUntil([&] { return done() || blocks != seen || !connection.reader->Running(); },
                                              std::min(deadline, silentAt));
    if (result == platform::ConsoleLoop::Result::Interrupted) return Ending::Interrupted;
    // Asked before the hang-up, so a line lost just after the last wanted block still counts as
    // done.
    if (done()) return Ending::Done;
    if (!connection.reader->Running()) return Ending::HungUp;
    if (result == platform::ConsoleLoop::Result::TimedOut) {
      // The timeout does not say which limit ran out, so the clock decides; a deadline already
      // reached wins over silence.
      return Clock::now() >= deadline ? Ending::Deadline : Ending::Silent;
    }
  }
}

int ReportEnding(Ending ending, Console& console) {
  switch (ending) {
    case Ending::Done:
    case Ending::Interrupted:
    case Ending::Deadline:
      return kExitDone;
    case Ending::Silent:
      console.messages.ShowMessage(
          platform::FormatC("No data from the box for %lld s", static_cast<long long>(kSilenceLimit.count())), "Error",
          platform::MessageButtons::Ok);
      return kExitBox;
    case Ending::HungUp:
      console.messages.ShowMessage("The line hung up", "Error", platform::MessageButtons::Ok);
      return kExitBox;
  }
  return kExitBox;
}

void SentenceCheck::Take(const std::string& block) {
  if (watch_.Take(block, console_.clock.Now())) Warn();
}

void SentenceCheck::Warn() {
  if (warned_) return;
  // Set before printing and never cleared, so later blocks and Report cannot repeat the warning.
  warned_ = true;
  // Below the progress line that a terminal redraws in place.
  std::fprintf(console_.err, "%s%s\n", console_.errTerminal ? "\n" : "", serial::kUnrecognisedWarning);
}

int SentenceCheck::Report(Ending ending) {
  const int status = ReportEnding(ending, console_);
  if (ending == Ending::Interrupted || ending == Ending::HungUp || watch_.AnyRecognised()) return status;
  // Silence already has its own message from ReportEnding. A run that ended as Done or Deadline
  // gets the warning here, and its kExitDone becomes kExitBox.
  if (ending != Ending::Silent) Warn();
  return kExitBox;
}

}  // namespace cli
