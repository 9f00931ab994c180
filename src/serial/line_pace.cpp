#include "serial/line_pace.h"

#include <algorithm>
#include <cmath>

namespace serial {
namespace {

using namespace std::chrono_literals;
using Duration = LinePace::Duration;

// A USB adapter holds what it receives up to its latency timer (16 ms by default) and hands
// it on in one packet: the last bytes of a block can reach the port this much sooner than
// the count already there says.
constexpr Duration kAdapterHold = 16ms;
// The longest rest near a block's end, and while the line's pace is not known: a block is
// on the screen within 8 ms of its last byte, with room for the scheduler and the paint.
constexpr Duration kShortRest = 5ms;
// Below this a rest would cost more wakes than the bytes it waits for.
constexpr Duration kLeastRest = 1ms;
// A line quiet for longer has paused, and its sender may go on at another pace; shorter
// gaps are a USB adapter's packets.
constexpr Duration kPause = 2 * kAdapterHold;
// How far back the pace is judged: long enough for a few USB packets, short enough that a
// sender who has kept below the pace cannot hide a faster one in the slack.
constexpr Duration kLookBack = 500ms;
// A line is trusted to keep its pace only once it has been seen this long: over one short
// rest a USB packet's worth of slack hides a sender several times faster.
constexpr Duration kJudgeAfter = 2 * kAdapterHold;
// A rest that brought what the pace says, within this and a byte, found nothing held back:
// over a 5 ms rest a USB adapter's packets bring none or a packet's worth.
constexpr Duration kEvenWithin = 2ms;
// Even rests, and none uneven since the line's last pause, before its bytes are trusted to
// come one by one.
constexpr int kEvenRestsToTrust = 4;
// On such a line one rest reaches the block's end and this past it: the bytes counted may
// be a byte behind, and the wake a little late.
constexpr Duration kEvenSlack = 2ms;

}  // namespace

LinePace::LinePace(int baudRate) : bytesPerSecond_(std::max(baudRate, 1) / 10.0) {}

Duration LinePace::NextRest(std::size_t missing) const {
  if (silent_) return kWatch;
  const auto due = std::chrono::duration_cast<Duration>(
      std::chrono::duration<double>(static_cast<double>(missing) / bytesPerSecond_));
  // A line that brings its bytes one by one holds none back: one rest reaches the block's end.
  if (kept_ && !uneven_ && evenRests_ >= kEvenRestsToTrust) return due + kEvenSlack;
  // Otherwise, while the line keeps its pace, one rest covers all but the last stretch, in
  // which an adapter's packet may bring the block's end: it ends a short rest after the
  // block's end could first have reached the port, so it is never later than a short rest
  // would be.
  Duration rest = std::min(due, kShortRest);
  if (due > kAdapterHold) rest = kept_ ? due - kAdapterHold + kShortRest : kShortRest;
  return std::max(rest, Duration(kLeastRest));
}

void LinePace::Took(std::size_t arrived, Duration elapsed, bool watched) {
  if (!watched) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double off = std::abs(static_cast<double>(arrived) - bytesPerSecond_ * seconds);
    if (off > bytesPerSecond_ * std::chrono::duration<double>(kEvenWithin).count() + 1.0) {
      uneven_ = true;
    } else {
      ++evenRests_;
    }
  }
  if (arrived == 0) {
    // Quiet: the line is watched until it brings the next byte.
    silent_ = true;
    quietFor_ += elapsed;
    seenFor_ += elapsed;
    return;
  }
  silent_ = false;
  const bool paused = !heard_ || quietFor_ + (watched ? elapsed : Duration::zero()) > kPause;
  heard_ = true;
  quietFor_ = Duration::zero();
  if (paused) {
    // Back after a pause, the pace is to be seen again, from these bytes on.
    kept_ = false;
    uneven_ = false;
    evenRests_ = 0;
    seenBytes_ = arrived;
    seenFor_ = Duration::zero();
    return;
  }
  if (seenFor_ > kLookBack) {
    seenBytes_ = 0;
    seenFor_ = Duration::zero();
  }
  seenBytes_ += arrived;
  seenFor_ += elapsed;
  const double seconds = std::chrono::duration<double>(seenFor_).count();
  // What the line could have brought, with a USB packet's worth held from before.
  const double most = bytesPerSecond_ * (seconds + std::chrono::duration<double>(kAdapterHold).count()) + 1.0;
  if (static_cast<double>(seenBytes_) > most) {
    bytesPerSecond_ = static_cast<double>(seenBytes_) / std::max(seconds, 1e-3);
    kept_ = false;
  } else if (seenFor_ >= kJudgeAfter) {
    kept_ = true;
  }
}

}  // namespace serial
