#pragma once

#include <string>

namespace decode {

// The value of the first character of `text` as an upper-case hexadecimal digit:
// "0"-"9" give 0-9, "A"-"F" give 10-15, anything else (small letters too) 0.
int HexDigitValue(const std::string& text);

}  // namespace decode
