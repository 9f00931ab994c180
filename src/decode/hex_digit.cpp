/*
 * Turns one hex digit into its number; text without one reads the same as "0".
 */
#include "decode/hex_digit.h"

namespace decode {

int HexDigitValue(const std::string& text) {
  if (text.empty()) return 0;
  const char c = text[0];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace decode
