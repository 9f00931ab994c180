// record: the capture log of the window, written as its recording writes it.
#include <cerrno>
#include <limits>

#include "capture/capture_recording.h"
#include "cli/box_line.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/screen.h"

namespace cli {
namespace {

// The recording of one run: the log, its count, and the time of its last record.
struct Recording {
  std::FILE* file = nullptr;
  std::int32_t count = 0;
  std::uint32_t lastCapture = 0;  // 0: the first block gives the first record
  bool failed = false;
};

void ShowError(Console& console, const std::string& text) {
  console.messages.ShowMessage(text, "Error", platform::MessageButtons::Ok);
}

}  // namespace

int RunRecord(const Options& options, Console& console) {
  const std::optional<LineChoice> line = ChooseLine(options, console);
  if (!line) return kExitUsage;
  Screen screen = StartScreen(0, console.messages);
  Recording recording;
  const long wanted = options.records.value_or(std::numeric_limits<long>::max());
  const auto progress = [&] {
    if (console.errTerminal) std::fprintf(console.err, "\rRECORDING:%d\x1b[K", static_cast<int>(recording.count));
  };

  SentenceCheck sentences(console);
  serial::Connection connection;
  const int opened = OpenBoxLine(
      *line, console,
      [&](const std::string& block) {
        screen.Take(block);
        sentences.Take(block);
        if (recording.file == nullptr || recording.count >= wanted) return;
        if (!capture::TakeCaptureTime(recording.lastCapture, line->captureInterval, console.clock.Now())) return;
        const std::tm local = console.clock.LocalTime(console.clock.Now());
        if (!capture::AppendWholeLine(recording.file,
                                      capture::FormatCaptureRecord(local, recording.count, screen.capture))) {
          recording.failed = true;
          return;
        }
        ++recording.count;
        progress();
      },
      connection);
  if (opened != kExitDone) return opened;

  // As the window's: the log is opened, emptied, once the line is up.
  recording.file = capture::OpenCaptureFile(options.file);
  if (recording.file == nullptr) {
    ShowError(console, capture::CaptureOpenFailure(options.file, errno));
    return kExitFile;
  }
  if (console.errTerminal) std::fputs("RECORDING...", console.err);
  const auto deadline = options.seconds ? platform::ConsoleLoop::Clock::now() + std::chrono::seconds(*options.seconds)
                                        : platform::ConsoleLoop::Clock::time_point::max();
  const Ending ending = RunLine(
      console, connection, screen.blocks, [&] { return recording.failed || recording.count >= wanted; }, deadline);
  // Nothing more reaches the log once the reader has ended, before its line.
  connection.reader.reset();
  connection.device.reset();
  if (console.errTerminal) std::fputs("\n", console.err);

  const bool closed = capture::CloseCaptureFile(recording.file);
  if (recording.failed) {
    ShowError(console, "Error Writing to file");
    if (!closed) ShowError(console, "Could not Close File");
    return kExitFile;
  }
  if (!closed) {
    ShowError(console, "Could not Close File");
    return kExitFile;
  }
  std::fprintf(console.err, "%d records in %s\n", recording.count, options.file.c_str());
  return sentences.Report(ending);
}

}  // namespace cli
