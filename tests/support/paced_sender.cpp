/*
 * Plays a byte stream into a pseudo-terminal from its own thread, at the pace a Rhythm sets for
 * each piece, and logs the running byte total and time after each write. SentBy reads that log
 * from another thread, so mutex_ guards both the log and the end flag.
 */
#include "support/paced_sender.h"

#include <sys/prctl.h>

#include <algorithm>

namespace test {

// The thread starts inside the initialiser list, which works because thread_ is declared last and
// the state it uses already exists. It keeps a reference to `peer`, which must outlive this
// object.
PacedSender::PacedSender(PtyPeer& peer, std::vector<Piece> pieces)
    : thread_([this, &peer, pieces = std::move(pieces)] { Run(peer, pieces); }) {}

PacedSender::~PacedSender() {
  thread_.join();
}

void PacedSender::Run(PtyPeer& peer, const std::vector<Piece>& pieces) {
  Send(peer, pieces);
  const std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  noted_.notify_all();
}

void PacedSender::Send(PtyPeer& peer, const std::vector<Piece>& pieces) {
  // Wake-ups to the microsecond, as kelvane-boxsim's.
  prctl(PR_SET_TIMERSLACK, 1UL);
  std::size_t total = 0;
  for (const Piece& piece : pieces) {
    boxsim::Rhythm pacer;
    pacer.Restart(piece.rate, piece.rhythm, Clock::now());
    std::size_t sent = 0;
    while (sent < piece.bytes.size()) {
      std::this_thread::sleep_until(pacer.NextDue());
      const auto due = static_cast<std::size_t>(pacer.Due(Clock::now()));
      const std::size_t count = std::min(due, piece.bytes.size() - sent);
      if (count == 0) continue;
      if (!peer.Send(std::string_view(piece.bytes).substr(sent, count))) return;
      sent += count;
      total += count;
      pacer.Sent(static_cast<std::int64_t>(count));
      const std::lock_guard<std::mutex> lock(mutex_);
      writes_.push_back({total, Clock::now()});
      noted_.notify_all();
    }
  }
}

std::optional<PacedSender::Clock::time_point> PacedSender::SentBy(std::size_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait ends with the stream: its writes are finite, and each gives up after a stall.
  noted_.wait(lock, [&] { return ended_ || (!writes_.empty() && writes_.back().bytesSoFar >= bytes); });
  // Totals only grow, so a binary search works: after writes reaching 10 and 25, asking for 20
  // gives the time of the second.
  const auto write = std::lower_bound(writes_.begin(), writes_.end(), bytes,
                                      [](const Write& w, std::size_t b) { return w.bytesSoFar < b; });
  if (write == writes_.end()) return std::nullopt;
  return write->left;
}

}  // namespace test
