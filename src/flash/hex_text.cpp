/*
 * Finds where a line's text ends and converts between bytes and two-digit hex fields.
 */
#include "flash/hex_text.h"

#include "decode/hex_digit.h"

namespace {

int DigitAt(std::string_view text, std::size_t offset) {
  return decode::HexDigitValue(std::string(1, text[offset]));
}

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string_view LineContent(std::string_view line) {
  // Without an LF, find gives npos and substr keeps the whole line.
  return line.substr(0, line.find('\n'));
}

bool IsBlankLine(std::string_view line) {
  return LineContent(line).find_first_not_of(" \t\r") == std::string_view::npos;
}

bool IsUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsHexByteAt(std::string_view text, std::size_t offset) {
  // The length test comes first, so neither character is indexed past the end.
  return offset + 2 <= text.size() && IsUpperHexDigit(text[offset]) && IsUpperHexDigit(text[offset + 1]);
}

std::uint8_t HexByteAt(std::string_view text, std::size_t offset) {
  // "7F" gives 7 * 16 + 15 = 127.
  return static_cast<std::uint8_t>(DigitAt(text, offset) * 16 + DigitAt(text, offset + 1));
}

void PutHexByte(char* out, std::uint8_t value) {
  out[0] = kUpperHexDigits[value >> 4];
  out[1] = kUpperHexDigits[value & 0x0F];
}

void AppendHexByte(std::string& out, std::uint8_t value) {
  char digits[2];
  PutHexByte(digits, value);
  out.append(digits, 2);
}
