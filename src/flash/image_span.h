// The addresses an image file loads, for a progress that runs from its first to its last.
#pragma once

#include <string_view>

namespace flash {

struct AddressSpan {
  unsigned long first = 0;
  unsigned long end = 0x10000;  // past the last address
};

// A table image's from its header, a loader hex image's from its data records, a debugger
// image's the whole 64 KB it is programmed over. An image that is refused, or is of no
// known kind, gives the whole 64 KB: its load ends before any progress.
AddressSpan ImageAddressSpan(std::string_view imageText);

}  // namespace flash
