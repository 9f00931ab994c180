// What kelvane-cli's exit status tells a script.
#pragma once

namespace cli {

enum ExitStatus : int {
  kExitDone = 0,
  kExitUsage = 2,  // the command line is wrong, or a question has nobody to answer it
  kExitPort = 3,   // the port cannot be opened (missing, in use, no permission)
  kExitBox = 4,    // the box or the cable failed: no data, a write or an exchange failed
  kExitFile = 5,   // a file cannot be read or written
};

}  // namespace cli
