// NMEA 0183 sentences as a talker sends them, for tests, fuzz seeds and benchmarks.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace test {

// "$" + body + "*" + the two-digit checksum (XOR of the body's bytes) + CR LF.
inline std::string NmeaSentence(std::string_view body) {
  unsigned checksum = 0;
  for (const char c : body) checksum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
  std::string sentence;
  sentence.reserve(body.size() + 6);
  sentence += '$';
  sentence += body;
  sentence += tail;
  return sentence;
}

}  // namespace test
