// Number conversion and formatting in the "C" locale, whatever the user's LC_NUMERIC
// (a Qt program runs with the user's locale, and "%5.1f" must never print "74,3").
#pragma once

#include <string>

namespace platform {

// printf-style formatting in the "C" locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// C's atof in the "C" locale: the longest leading number, 0.0 when there is none.
double AtofC(const char* text);

}  // namespace platform
