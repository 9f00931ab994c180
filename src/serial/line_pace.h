// How the reader waits for the rest of a block. Linux wakes a thread that watches a
// terminal at every arrival, however many bytes it waits for, so the reader rests instead,
// without watching, for as long as the missing bytes cannot all have come, and watches the
// line only while it is silent (which costs nothing). A line brings bytes no faster than its
// rate; a sender that does (a pseudo-terminal, a USB device whose rate is only nominal) is
// seen in what one rest brought, and the pace follows it.
// One deliberate exception to the reader's 8 ms bound: while a line keeps to its pace, one
// rest covers the time the block's missing bytes take at that pace, less 11 ms (at 4800 baud
// up to 572 ms), or, on a line whose rests have each brought what the pace says, that time
// and 2 ms. A line cannot finish the block sooner; only a sender that keeps a pace and then,
// without a pause, goes faster, or an adapter that starts to hold bytes back, can leave a
// block that late.
#pragma once

#include <chrono>
#include <cstddef>

namespace serial {

class LinePace {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Before the first arrival, and after every rest that brought nothing.
  static constexpr Duration kWatch = Duration::zero();

  explicit LinePace(int baudRate);

  // How long to rest before looking for `missing` more bytes; kWatch: wait for the next
  // arrival instead.
  Duration NextRest(std::size_t missing) const;
  // What the last wait brought: `arrived` bytes in `elapsed`.
  void Took(std::size_t arrived, Duration elapsed, bool watched);

  double bytesPerSecond() const { return bytesPerSecond_; }

 private:
  double bytesPerSecond_;
  bool silent_ = true;
  bool heard_ = false;    // a line not heard yet counts as paused
  bool kept_ = false;     // the line has kept to the pace since its last pause
  // Rests since the last pause that brought what the pace says, and whether one did not.
  int evenRests_ = 0;
  bool uneven_ = false;
  Duration quietFor_{0};  // since the last arrival, over the waits that brought nothing
  // What the line has brought since it last paused, or over the last stretch of the
  // stream: one wait may fall between two USB packets, a few of them do not.
  std::size_t seenBytes_ = 0;
  Duration seenFor_{0};
};

}  // namespace serial
