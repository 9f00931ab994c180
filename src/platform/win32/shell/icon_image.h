// The program's icons (121 and 200, embedded PNG) as Win32 icons.
#pragma once

struct HICON__;

namespace platform {

// The icon at its own size; null when there is none or it does not decode. The caller
// destroys it (DestroyIcon).
HICON__* LoadIconResource(int id);

}  // namespace platform
