#include "platform/termination_hold.h"

#include <atomic>

namespace platform {
namespace {

// Read by a signal handler, which may take only what is free of locks.
std::atomic<int> g_holds{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

TerminationHold::TerminationHold() {
  g_holds.fetch_add(1);
}

TerminationHold::~TerminationHold() {
  g_holds.fetch_sub(1);
}

bool TerminationHold::Held() {
  return g_holds.load() > 0;
}

}  // namespace platform
