// How long a benchmark streams: KELVANE_BENCH_SECONDS, or 30 s.
#pragma once

#include <cstdlib>

namespace bench {

inline double BenchSeconds() {
  const char* text = std::getenv("KELVANE_BENCH_SECONDS");
  return text != nullptr && std::atof(text) > 0 ? std::atof(text) : 30.0;
}

}  // namespace bench
