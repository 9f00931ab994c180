// File-dialog filters: the "description|patterns|...||" form into the pairs of
// null-ended texts that OPENFILENAMEW's lpstrFilter takes.
#pragma once

#include <string>

namespace platform {

// "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||" gives
// L"Text Files (*.txt)\0*.txt\0HEX Files (*.hex)\0*.hex\0\0". The list ends at the first
// empty field, and a description without patterns is left out with all that follows it;
// no pairs give an empty text (no filter at all).
std::wstring FileDialogFilter(const std::string& filter);

}  // namespace platform
