#include "capture/capture_recording.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

#include "platform/c_locale.h"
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

}  // namespace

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

std::string FormatCaptureRecord(const std::tm& time, std::int32_t number, const decode::CaptureEntries& capture) {
  const std::string text = JoinCaptureSlots(capture);
  return platform::FormatC("%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d%c%8.8d%c%s\r\n", time.tm_year + 1900, time.tm_mon + 1,
                           time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, ',', number, ',', text.c_str());
}

std::FILE* OpenCaptureFile(const std::string& path) {
  // Binary: the line ends are written as CR LF on every platform.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // Unbuffered: each record reaches the file as it is written, so a crash or a kill loses none.
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::string CaptureOpenFailure(const std::string& path, int error) {
  return platform::WithReason("Could not Open Capture File", path, platform::SystemErrorText(error));
}

bool CloseCaptureFile(std::FILE*& file) {
  std::FILE* closing = file;
  file = nullptr;  // the stream is gone whatever fclose reports
  const bool flushed = std::fflush(closing) == 0;
  return std::fclose(closing) == 0 && flushed;
}

bool TakeCaptureTime(std::uint32_t& lastCapture, std::int32_t interval, std::int64_t now) {
  const auto seconds = static_cast<std::uint32_t>(now);
  if (lastCapture + static_cast<std::uint32_t>(interval) > seconds) return false;
  lastCapture = seconds;
  return true;
}

}  // namespace capture
