// Number conversion and formatting in the "C" locale, whatever the user's LC_NUMERIC
// (a Qt program runs with the user's locale, and "%5.1f" must never print "74,3").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// mingw's printf attribute would hold the format to Microsoft's C library, which knows no
// %zu; its C library here is told to follow C99 (__USE_MINGW_ANSI_STDIO), as gnu_printf does.
#ifdef __MINGW32__
#define KELVANE_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#else
#define KELVANE_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#endif

namespace platform {

// printf-style formatting in the "C" locale.
std::string FormatC(const char* format, ...) KELVANE_PRINTF_FORMAT(1, 2);
// C's atof of a decimal number, whatever the locale: after leading white space an optional
// sign, digits with an optional point, and an optional exponent; the first other character
// ends it, and a text without digits gives 0.0. Hexadecimal numbers, "inf" and "nan", which
// strtod also reads, are no numbers here.
double AtofC(const char* text);
// A whole 32-bit decimal number with an optional sign; nothing for any other text.
std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace platform
