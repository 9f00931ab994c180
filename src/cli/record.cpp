// record: the capture log of the window, written as its recording writes it.
#include <limits>

#include "capture/capture_recording.h"
#include "cli/box_line.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/screen.h"

namespace cli {
namespace {

// The fields of the recording of one run.
struct RecordingFields {
  std::FILE* file = nullptr;
  bool running = false;
  std::int32_t count = 0;
  std::uint32_t lastCapture = 0;  // 0: the first block gives the first record
};

}  // namespace

int RunRecord(const Options& options, Console& console) {
  const std::optional<LineChoice> line = ChooseLine(options, console);
  if (!line) return kExitUsage;
  Screen screen = StartScreen(0, console.messages);
  RecordingFields fields;
  capture::Recording recording{fields.file, fields.running, fields.count, fields.lastCapture};
  capture::Failures writeFailures;
  const long wanted = options.records.value_or(std::numeric_limits<long>::max());
  const auto progress = [&] {
    if (console.errTerminal) std::fprintf(console.err, "\rRECORDING:%d\x1b[K", static_cast<int>(fields.count));
  };

  SentenceCheck sentences(console);
  serial::Connection connection;
  const int opened = OpenBoxLine(
      *line, console,
      [&](const std::string& block) {
        screen.Take(block);
        sentences.Take(block);
        if (fields.count >= wanted || !recording.Due(line->captureInterval, console.clock.Now())) return;
        writeFailures = recording.Write(console.clock, screen.capture);
        if (writeFailures.empty()) progress();
      },
      connection);
  if (opened != kExitDone) return opened;

  // As the window's: the log is opened, emptied, once the line is up.
  if (!capture::ShowFailures(console.messages, recording.Start(options.file, true))) return kExitFile;
  if (console.errTerminal) std::fputs("RECORDING...", console.err);
  const auto deadline = options.seconds ? platform::ConsoleLoop::Clock::now() + std::chrono::seconds(*options.seconds)
                                        : platform::ConsoleLoop::Clock::time_point::max();
  const Ending ending = RunLine(
      console, connection, screen.blocks, [&] { return !fields.running || fields.count >= wanted; }, deadline);
  // Nothing more reaches the log once the reader has ended, before its line.
  connection.reader.reset();
  connection.device.reset();
  if (console.errTerminal) std::fputs("\n", console.err);

  // A write that failed has closed the log already.
  if (!capture::ShowFailures(console.messages, fields.running ? recording.Stop() : writeFailures)) return kExitFile;
  std::fprintf(console.err, "%d records in %s\n", fields.count, options.file.c_str());
  return sentences.Report(ending);
}

}  // namespace cli
