// The first line of a flash image file: which kinds it names, the table header and the
// erase requests built from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr char kTableTag[] = "[TABLE]";
inline constexpr char kLoaderHexTag[] = "[INTELHEX]";
inline constexpr char kDebuggerTag[] = "[QRVFLASH]";

enum class FlashFileMode { ModeNone, ModeTable, ModeLoaderHex, ModeDebugger };

// The tags found anywhere in `firstLine`, in the order their preparations run: table,
// loader hex, debugger. The last one decides how the remaining lines are read; none
// found means the file is of no known kind.
std::vector<FlashFileMode> ClassifyFlashHeader(std::string_view firstLine);

inline constexpr int kMaxTableRowWidth = 15;  // a wider record would not fit its line

// "[TABLE][AAAA][W][N]": AAAA exactly 4 upper-case hex digits, W 1 to 15 bytes per data
// line, N the number of data lines; W and N decimal of at most 3 characters, their leading
// digits counting (none gives 0). The address follows the tag directly, wherever the tag
// stands; W and N are each found at the next "[", so text between the fields is passed over.
struct TableHeader {
  const char* error = nullptr;  // the refusal to show; nullptr for a sound header
  std::string addressText;      // AAAA as written
  int address = 0;
  int rowWidth = 0;   // W
  int lineCount = 0;  // N
  bool ok() const { return error == nullptr; }
};
TableHeader ParseTableHeader(std::string_view firstLine);

// "*", the first flash page (512 bytes each) and the end page as "%02X" each, LF, CR.
std::string TableEraseRequest(int address, int rowWidth, int lineCount);

// "*" and the 4 characters that follow the loader hex tag, passed on uninterpreted.
struct LoaderHexErase {
  const char* error = nullptr;
  std::string request;
  bool ok() const { return error == nullptr; }
};
LoaderHexErase LoaderHexEraseRequest(std::string_view firstLine);
