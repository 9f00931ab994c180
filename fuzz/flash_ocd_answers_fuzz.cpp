// The debugger link against a chip that answers any bytes: a SAVE's or a FLASH's sequences
// run to their end or stop with one message, within their bounds, and never crash.
//
// Input: a first byte choosing the run (bit 0: the line echoes what is sent; bit 1: FLASH,
// else SAVE; bits 2-3: how many program blocks are read or written), then one answer per
// write: a length byte and that many bytes from the chip. What the input does not hold never
// comes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "answering_line.h"
#include "flash/ocd_link.h"
#include "support/recording_prompts.h"

namespace {

using Clock = std::chrono::steady_clock;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

// After a step reported false the last prompt is its failure; after true there is none.
void CheckOutcome(bool ok, const test::RecordingPrompts& prompts, std::size_t& failures) {
  std::size_t now = 0;
  for (const std::string& entry : prompts.entries) now += StartsWith(entry, "fail: ") ? 1 : 0;
  Check(ok ? now == failures : now == failures + 1 && StartsWith(prompts.entries.back(), "fail: "));
  failures = now;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t run = data[0];
  const bool flashing = (run & 2) != 0;
  const int blocks = (run >> 2) & 3;
  fuzz::AnsweringLine line(data + 1, size - 1, (run & 1) != 0);
  test::RecordingPrompts prompts;
  prompts.answerPause = {};
  prompts.answers = {true};
  flash::OcdLink link(&line, 9600, prompts);
  const auto start = Clock::now();
  std::size_t failures = 0;
  bool crcShown = false;
  const auto onCrc = [&](std::uint16_t) { crcShown = true; };

  bool ok = true;
  if (flashing) {
    ok = link.OcdPrepareFlash();
    CheckOutcome(ok, prompts, failures);
    const std::uint8_t record[16] = {0x5A, 0xA5};
    for (int i = 0; ok && i < blocks; ++i) ok = link.OcdWriteProgram(static_cast<std::uint16_t>(i * 16), record);
    if (ok) {
      ok = link.OcdCloseAfterFlash(onCrc);
      CheckOutcome(ok, prompts, failures);
    }
  } else {
    ok = link.OcdOpenLink("Save Flash Data?", flash::LinkSetupOrder::TimeoutsFirst) == flash::LinkAnswer::Yes;
    Check(ok);
    ok = link.OcdEnterDebug();
    CheckOutcome(ok, prompts, failures);
    for (int i = 0; ok && i < blocks; ++i) {
      const auto block = link.OcdReadProgram(static_cast<std::uint16_t>(i * 16));
      ok = block.has_value();
      CheckOutcome(ok, prompts, failures);
    }
    if (ok) {
      ok = link.OcdCloseAfterSave(onCrc);
      CheckOutcome(ok, prompts, failures);
    }
  }
  // A whole run shows the chip's CRC; nothing is sent after a failure.
  Check(!ok || crcShown);
  Check(failures <= 1);
  // The sequences have at most 30 exchanges besides the blocks and the erase polls, and a
  // poll that is answered takes at least two bytes of the input.
  Check(line.writes <= 30 + blocks + static_cast<int>(size));
  // The erase poll's bound is the longest wait; nothing else waits here.
  Check(Clock::now() - start < std::chrono::milliseconds(3500));
  return 0;
}
