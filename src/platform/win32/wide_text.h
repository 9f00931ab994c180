// The system's UTF-16 names from this program's UTF-8 texts, and back.
#pragma once

#include <string>

namespace platform {

// Invalid UTF-8 gives an empty text.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
// Each byte one character, as the box's texts and the window's status lines are.
std::wstring WideFromLatin1(const std::string& text);
// UTF-8 where `text` is valid UTF-8, else Latin-1: names typed by the user or read from disk.
std::wstring WideFromBytes(const std::string& text);
// errno's value nearest to a Win32 error code, for the texts of SystemErrorText.
int ErrnoFromWin32(unsigned long error);

}  // namespace platform
