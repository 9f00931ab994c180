// --help and --version, the only arguments the window program reads itself, on Linux and on
// Windows alike; each program prints in its own way.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace programs {

// Answers --help with `usage` and --version with the version line ended by `lineEnd`, both
// through `print`, and gives the exit status; nothing when neither is asked for.
template <typename Print>
std::optional<int> AnswerInformationRequest(int argc, char** argv, std::string_view usage, std::string_view lineEnd,
                                            Print print) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      print(usage);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      print("kelvane " KELVANE_VERSION + std::string(lineEnd));
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace programs
