// Hex fields of image lines: read one digit at a time with HexDigitValue (anything but
// "0"-"9" and "A"-"F" reads 0), written upper-case as "%02X" would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The characters of `line` before its line end (the first LF).
std::string_view LineContent(std::string_view line);

// Nothing but blanks, tabs and CRs before the line end.
bool IsBlankLine(std::string_view line);

// "0"-"9" and "A"-"F", the only characters HexDigitValue gives a value.
bool IsUpperHexDigit(char c);
// True when both characters at `offset` are upper-case hex digits.
bool IsHexByteAt(std::string_view text, std::size_t offset);

// The byte of the two hex digits at `offset`; the caller has made sure both are there.
std::uint8_t HexByteAt(std::string_view text, std::size_t offset);

// "%02X" of `value` into out[0] and out[1].
void PutHexByte(char* out, std::uint8_t value);
void AppendHexByte(std::string& out, std::uint8_t value);
