// The box's side of a pseudo-terminal for tests and benchmarks that time the stream: a
// thread that writes a stream in one of kelvane-boxsim's rhythms and notes when each
// write has left.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../tools/boxsim/rhythm.h"
#include "support/pty_peer.h"

namespace test {

class PacedSender {
 public:
  using Clock = std::chrono::steady_clock;

  // A piece of the stream, sent at `rate` bit/s in `rhythm`.
  struct Piece {
    std::string bytes;
    int rate;
    boxsim::RhythmSpec rhythm;
  };
  // Starts writing the pieces to `peer`, one after the other.
  PacedSender(PtyPeer& peer, std::vector<Piece> pieces);
  ~PacedSender();  // waits for the rest of the stream to leave
  PacedSender(const PacedSender&) = delete;
  PacedSender& operator=(const PacedSender&) = delete;

  // When the write that took the stream to `bytes` bytes in all had left; nothing when the
  // stream ended before then. Bytes the far end has already read may not be noted yet (the
  // note follows the write), so this waits for the note or for the stream's end.
  std::optional<Clock::time_point> SentBy(std::size_t bytes);

 private:
  struct Write {
    std::size_t bytesSoFar;
    Clock::time_point left;
  };
  void Run(PtyPeer& peer, const std::vector<Piece>& pieces);
  void Send(PtyPeer& peer, const std::vector<Piece>& pieces);

  std::mutex mutex_;
  std::condition_variable noted_;
  std::vector<Write> writes_;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace test
