// The page file: one line per page, replacing the default page keys.
#pragma once

#include "decode/page_keys.h"
#include "platform/shell.h"

namespace decode {

inline constexpr char kPageFileName[] = "Kelvane_Page_File.txt";

// Reads the page keys from the file at `path`: false, with `pageKeys` as they were, when it
// cannot be opened. A read error is told through `messages` and keeps the pages read before it.
bool LoadPageFile(const char* path, PageKeyTable& pageKeys, platform::Messages& messages);

}  // namespace decode
