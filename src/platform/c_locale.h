// Number conversion and formatting in the "C" locale, whatever the user's LC_NUMERIC
// (a Qt program runs with the user's locale, and "%5.1f" must never print "74,3").
#pragma once

#include <string>

namespace platform {

// printf-style formatting in the "C" locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// C's atof of a decimal number, whatever the locale: after leading white space an optional
// sign, digits with an optional point, and an optional exponent; the first other character
// ends it, and a text without digits gives 0.0. Hexadecimal numbers, "inf" and "nan", which
// strtod also reads, are no numbers here.
double AtofC(const char* text);

}  // namespace platform
