// FLASH through the box's own loader against a box that answers any bytes: a table image or
// a loader hex image is loaded whole or stopped with "Error Writing to device", never sends
// more than its image holds, and never crashes.
//
// Input: a first byte choosing the image (bit 0: a loader hex image, else a table image),
// then one answer per write: a length byte and that many bytes from the box.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "answering_line.h"
#include "flash/flash_load.h"
#include "support/recording_prompts.h"

namespace {

using Clock = std::chrono::steady_clock;

void Check(bool condition) {
  if (!condition) std::abort();
}

class NoDisplay final : public flash::LoadDisplay {
 public:
  void ShowTitle(const std::string&) override {}
  void RestoreTitle() override {}
  void Redraw() override {}
};

// A table of six 8-byte lines (three records) and a loader hex image of two records and its
// own end record.
constexpr char kTable[] =
    "[TABLE][1000][8][6]\r\n; table\r\ndb 'ABCDEFGH'\r\ndb 'IJKLMNOP'\r\ndb %41\r\ndb 'QRSTUVW'\r\n"
    "db 'abcdefgh'\r\ndb 'ijklmnop'\r\n";
constexpr char kLoaderHex[] =
    "[INTELHEX]0808\r\n:10100000030810151A1F24292E33383D42474C5106\r\n"
    ":10101000131820252A2F34393E43484D52575C61F6\r\n:00000001FF\r\n";

const flash::CheckedImage kTableImage{{}, kTable};
const flash::CheckedImage kLoaderHexImage{{}, kLoaderHex};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool loaderHex = (data[0] & 1) != 0;
  fuzz::AnsweringLine line(data + 1, size - 1, false);
  test::RecordingPrompts prompts;
  prompts.answerPause = {};
  prompts.answers = {true, true, true};
  NoDisplay display;
  flash::FlashLoad load(line, 9600, prompts, display);
  const auto start = Clock::now();
  const flash::LoadEnd end = load.Run(loaderHex ? kLoaderHexImage : kTableImage);

  std::size_t failures = 0;
  for (const std::string& entry : prompts.entries) failures += entry.rfind("fail: ", 0) == 0 ? 1 : 0;
  if (end == flash::LoadEnd::Loaded) {
    Check(failures == 0);
  } else {
    // Only an answer can fail here, and it ends the load at once.
    Check(end == flash::LoadEnd::Abandoned && failures == 1 &&
          prompts.entries.back() == "fail: Error Writing to device");
  }
  // Each write carries at least one byte of the image, besides the P sentence, the confirm
  // bytes and the end record.
  Check(static_cast<std::size_t>(line.writes) <= sizeof kTable + 3);
  // Nothing waits: what the box has not answered at once counts as late.
  Check(Clock::now() - start < std::chrono::seconds(1));
  return 0;
}
