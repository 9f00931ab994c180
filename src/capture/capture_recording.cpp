#include "capture/capture_recording.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/c_locale.h"
#include "platform/durable_file.h"
#include "platform/failure_reason.h"

namespace capture {
namespace {

constexpr int kRecordSlots = 16;  // entries 0 to 15 go into a record

// Slot 0 always, the others only when filled, each without its last character (normally the
// carriage return that ends the sentence), joined with ",". A slot that noise on the line
// ran on past its sentence's end stops at that line end, so that a record stays one line.
std::string JoinCaptureSlots(const decode::CaptureEntries& slots) {
  const auto trimmed = [](const std::string& slot) {
    std::string text = slot.empty() ? slot : slot.substr(0, slot.size() - 1);
    text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    return text;
  };
  std::string text = trimmed(slots[0]);
  for (int i = 1; i < kRecordSlots; ++i) {
    if (slots[i].empty()) continue;
    text += ',';
    text += trimmed(slots[i]);
  }
  return text;
}

// The log is unbuffered: on failure it is cut back to where the line began.
bool AppendWholeLine(std::FILE* file, const std::string& line) {
  const off_t start = ftello(file);
  if (std::fwrite(line.data(), 1, line.size(), file) == line.size() && !std::ferror(file)) return true;
  if (start >= 0) {
    // Not every file can be cut (a device, say); then nothing more can be done here.
    [[maybe_unused]] const int ignored = ftruncate(fileno(file), start);
  }
  return false;
}

// Closes `file` and forgets it; false when the close reported an error.
bool CloseCaptureFile(std::FILE*& file) {
  std::FILE* closing = file;
  file = nullptr;  // the stream is gone whatever fclose reports
  // A failed write is told already; its sticky error alone would fail the close in msvcrt.dll
  // (Wine's does so), where the file itself closed well.
  std::clearerr(closing);
  const bool flushed = std::fflush(closing) == 0;
  return std::fclose(closing) == 0 && flushed;
}

constexpr char kCloseFailure[] = "Could not Close File";

}  // namespace

std::string FormatCaptureRecord(const std::tm& time, std::int32_t number, const decode::CaptureEntries& capture) {
  const std::string text = JoinCaptureSlots(capture);
  return platform::FormatC("%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d%c%8.8d%c%s\r\n", time.tm_year + 1900, time.tm_mon + 1,
                           time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, ',', number, ',', text.c_str());
}

bool ShowFailures(platform::Messages& messages, const Failures& failures) {
  for (const std::string& failure : failures) messages.ShowMessage(failure, "Error", platform::MessageButtons::Ok);
  return failures.empty();
}

Failures Recording::Start(const std::string& path, bool lineUp) {
  count = 0;
  running = false;
  if (!lineUp) return {};
  if (path.empty()) return {"No Capture file path specified"};
  // Binary: the line ends are written as CR LF on every platform.
  file = platform::CreateOrEmptyFile(path);
  if (file == nullptr) {
    return {platform::WithReason("Could not Open Capture File", path, platform::SystemErrorText(errno))};
  }
  // Unbuffered: each record reaches the file as it is written, so a crash or a kill loses none.
  std::setvbuf(file, nullptr, _IONBF, 0);
  running = true;
  return {};
}

bool Recording::Due(std::int32_t interval, std::int64_t now) {
  if (!running) return false;
  const auto seconds = static_cast<std::uint32_t>(now);
  if (lastCapture + static_cast<std::uint32_t>(interval) > seconds) return false;
  lastCapture = seconds;
  return true;
}

Failures Recording::Write(platform::Clock& clock, const decode::CaptureEntries& capture) {
  const std::tm local = clock.LocalTime(clock.Now());
  if (AppendWholeLine(file, FormatCaptureRecord(local, count, capture))) {
    ++count;
    return {};
  }
  // Closed and stopped before anyone shows why, so that nothing reaches the log meanwhile.
  Failures failures{"Error Writing to file"};
  if (!CloseCaptureFile(file)) failures.emplace_back(kCloseFailure);
  running = false;
  return failures;
}

Failures Recording::Stop() {
  const bool closed = CloseCaptureFile(file);
  running = false;
  if (!closed) return {kCloseFailure};
  return {};
}

}  // namespace capture
