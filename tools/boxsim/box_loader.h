// The box's own loader, from "$PQRVC,P" to "$PQRVC,G": the confirm or refuse bytes, erase
// requests, then acknowledged records (each a whole write) or acknowledged single
// characters of a loader hex image, and the end record. What it receives is programmed
// into the program memory. It tells records from characters by how they arrive: a record
// comes as one burst, a character alone, with the line quiet after it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "program_memory.h"

namespace boxsim {

struct LoaderOptions {
  enum class Ack { kEcho, kHash };
  Ack ack = Ack::kEcho;                      // the answer to a whole record
  std::chrono::milliseconds busyPerUnit{5};  // to erase a page or program a record
  // Faults at a record or character, counted from 1 in a load; 0: none.
  long silentAt = 0;  // no answer
  long wrongAt = 0;   // an answer that is neither "##" nor the echo
  long hangupAt = 0;  // the box hangs up instead of taking it
};

class BoxLoader {
 public:
  using Clock = std::chrono::steady_clock;

  BoxLoader(ProgramMemory& memory, const LoaderOptions& options) : memory_(memory), options_(options) {}

  // "$PQRVC,P" came: a load may follow.
  void Start();
  // The load is over ("$PQRVC,G", or the debugger took the chip).
  void Stop();
  bool active() const { return state_ != State::kIdle; }
  bool hungUp() const { return hungUp_; }

  // Bytes received during a load.
  void Receive(const std::uint8_t* bytes, std::size_t count, Clock::time_point now);
  // Takes what has come as far as it can by `now`; answers go to `out`.
  void Advance(Clock::time_point now, std::string& out);
  // When Advance has something to do without more bytes arriving.
  std::optional<Clock::time_point> NextEvent() const { return wakeAt_; }

 private:
  enum class State { kIdle, kConfirm, kLoading, kCharacters, kDone };
  enum class Step { kTaken, kWait };

  Step TakeConfirm();
  Step TakeUnit(Clock::time_point now);
  Step TakeEraseRequest(Clock::time_point now);
  Step TakeRecord(Clock::time_point now);
  Step TakeCharacter(Clock::time_point now);
  // One more record or character of the load; false when the box hangs up at it.
  bool Count();
  // False, with a wake-up set, while the last byte may still have others behind it.
  bool QuietAfterLastByte(Clock::time_point now);
  // The answer owed to the record or character just taken, with the faults of its place.
  void Answer(const std::string& answer, bool sound);
  void Busy(Clock::time_point now, long units) { busyUntil_ = now + options_.busyPerUnit * units; }

  ProgramMemory& memory_;
  LoaderOptions options_;
  State state_ = State::kIdle;
  std::string inbox_;  // received and not yet taken
  std::string line_;   // the loader hex line being received character by character
  Clock::time_point lastArrival_{};
  Clock::time_point busyUntil_{};
  std::string owed_;  // answered once the loader is no longer busy
  std::optional<Clock::time_point> wakeAt_;
  long units_ = 0;
  bool hungUp_ = false;
};

}  // namespace boxsim
