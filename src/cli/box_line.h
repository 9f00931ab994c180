// The box's line as CONNECT opens it, for the commands that talk to the box.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "cli/console.h"
#include "cli/options.h"
#include "serial/connection.h"
#include "serial/sentence_watch.h"
#include "settings/stored_settings.h"

namespace cli {

// The line the options or, without them, the settings name.
struct LineChoice {
  std::string portName;    // as the user gave it or the settings name it
  std::string devicePath;  // empty: the port names no device
  std::int32_t baudRate = settings::kDefaults.baudRate;
  std::int32_t captureInterval = settings::kDefaults.captureInterval;
};
// Nothing, with its message shown, when --port is neither COM1 to COM11 nor a path.
std::optional<LineChoice> ChooseLine(const Options& options, Console& console);

// Opens the line as CONNECT does (its reader hands each block to `onBlock` on the loop's
// thread) and sends the G sentence. On failure the message is shown and the result is
// the exit status, with nothing left open.
int OpenBoxLine(const LineChoice& line, Console& console, serial::ReaderThread::BlockHandler onBlock,
                serial::Connection& connection);

// Writes one of the box's 8-byte sentences; on failure the message is shown and the result
// is the exit status.
int SendSentence(serial::Connection& connection, const char* sentence, Console& console);

// How a run over the line ended.
enum class Ending { Done, Interrupted, Deadline, Silent, HungUp };

// A box that sends no block for this long has stopped or lost its cable.
inline constexpr std::chrono::seconds kSilenceLimit{10};

// Runs the loop until `done` holds, a signal comes, `deadline` passes, the line hangs up,
// or no block has come for kSilenceLimit; `blocks` counts the blocks taken so far.
Ending RunLine(Console& console, const serial::Connection& connection, const long& blocks,
               const std::function<bool()>& done, platform::ConsoleLoop::Clock::time_point deadline);

// The message and exit status of an ending that is a failure; kExitDone for the others.
int ReportEnding(Ending ending, Console& console);

// The known sentences of a run over the line: the warning of a line at the wrong rate on
// standard error as it begins, and the exit status of a run that ended without one.
class SentenceCheck {
 public:
  explicit SentenceCheck(Console& console) : console_(console) {}
  void Take(const std::string& block);
  // As ReportEnding; a run that ended by its count, its time or the box's silence without
  // one known sentence is kExitBox, with the warning. An interrupted run stays kExitDone.
  int Report(Ending ending);

 private:
  void Warn();

  Console& console_;
  serial::SentenceWatch watch_;
  bool warned_ = false;
};

}  // namespace cli
