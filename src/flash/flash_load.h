// FLASH: an image file loaded into the box, through its own loader on the normal line
// (table and loader hex images) or through the on-chip-debugger link (debugger images).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/image_check.h"
#include "flash/image_header.h"
#include "flash/ocd_link.h"
#include "flash/ocd_prompts.h"
#include "flash/table_conversion.h"
#include "platform/serial_device.h"

namespace flash {

// What a load shows besides its prompts.
class LoadDisplay {
 public:
  virtual ~LoadDisplay() = default;
  virtual void ShowTitle(const std::string& title) = 0;
  // The title the window had before the load: the box's status text.
  virtual void RestoreTitle() = 0;
  // The whole window painted again, background included.
  virtual void Redraw() = 0;
};

// How a load ended, and so what its caller does once the port is no longer busy.
enum class LoadEnd {
  NothingSent,  // nothing more: the load did not start
  Redraw,       // the window is painted again: nothing reached the box (no file, a refused one)
  Abandoned,    // the box was told of a load (the P sentence) and got no whole one: the
                // window painted again, the G sentence
  Loaded,       // the progress row back to dashes, the window painted again, the G sentence
};

// What follows each end, in this order: the progress row back to dashes, the window
// painted again, the G sentence. Once the P sentence has gone the box streams again only
// at the G sentence, so every end after it sends one, at the line's own rate, with the
// title put back as at a whole load.
constexpr bool ClearsProgressRow(LoadEnd end) {
  return end == LoadEnd::Loaded;
}
constexpr bool Repaints(LoadEnd end) {
  return end != LoadEnd::NothingSent;
}
constexpr bool SendsCommandG(LoadEnd end) {
  return end == LoadEnd::Abandoned || end == LoadEnd::Loaded;
}

// Texts the caller shows too.
inline constexpr char kWriteToDeviceMessage[] = "Error Writing to device";

// One FLASH run with its command-local state. It borrows the open line; every question,
// notice, failure and progress address goes through `prompts`.
class FlashLoad {
 public:
  FlashLoad(platform::SerialDevice& port, int lineBaudRate, Prompts& prompts, LoadDisplay& display);
  FlashLoad(const FlashLoad&) = delete;
  FlashLoad& operator=(const FlashLoad&) = delete;

  // Loads `image`; one that was refused is shown as such, and nothing reaches the box.
  // Asked to stop before the first record, the load stops at once; after it, it goes on to
  // its end, unless asked again, when it stops before the next record (the debugger's
  // closing still runs).
  // Every end after the P sentence leaves the line at its own rate and the title put back.
  LoadEnd Run(const CheckedImage& image);
  // The load ended because it was asked to.
  bool Stopped() const { return stopped_; }

  struct ImageKind;

 private:
  // What a preparation or a line leaves: nothing when the load goes on.
  using Outcome = std::optional<LoadEnd>;

  static const ImageKind kImageKinds[];
  static const ImageKind& KindOf(FlashFileMode mode);

  // The load itself; an end after the P sentence other than a whole load may come back as
  // any of them.
  LoadEnd Load(const CheckedImage& image);
  Outcome PrepareTable(const std::string& firstLine);
  Outcome PrepareLoaderHex(const std::string& firstLine);
  Outcome PrepareDebugger(const std::string& firstLine);
  Outcome SendTableLine(const std::string& line);
  Outcome SendLoaderHexLine(const std::string& line);
  Outcome ProgramDebuggerLine(const std::string& line);
  void SendEndRecord();
  void CloseDebuggerLink();

  // Whether to stop here, asked to: before the first record at once, after it only when
  // asked again.
  bool StopHere();
  // The load ended on request: the debugger's closing where records went, "Stopped", and
  // the G sentence.
  LoadEnd StopOnRequest();
  // One write to the box, acknowledged or not, through the box commands' write routine;
  // the first acknowledged one after unacknowledged bytes lets the line settle first.
  bool SendToBox(std::string_view bytes, bool acknowledged);
  // The failure shown: the load ends.
  LoadEnd Stop(const char* message);

  platform::SerialDevice& port_;
  Prompts& prompts_;
  LoadDisplay& display_;
  int lineBaudRate_;
  OcdLink link_;
  bool pSentenceSent_ = false;       // the box has been told to expect a load
  bool unacknowledgedSent_ = false;  // bytes went out unacknowledged since the last acknowledged write

  FlashFileMode flashMode_ = FlashFileMode::ModeNone;
  bool ackFlag_ = false;
  int loadedBytes_ = 0;
  TableConversion table_;
  std::string lineBuffer_;  // the loader hex line being sent, character by character
  // What the debugger image leaves in the chip's memory, for the check against its CRC.
  std::vector<std::uint8_t> programmed_;
  bool recordSent_ = false;  // the box's flash holds part of the image
  bool toldGoingOn_ = false;
  bool stopped_ = false;
};

}  // namespace flash
