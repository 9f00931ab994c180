#include "decode/page_file.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace decode {
namespace {

// fgets with this size reads at most 59 characters; the rest of a longer line is read as
// the next line.
constexpr int kLineBuffer = 60;

// One page from one line: an optional "[name]", then one-character entries each followed
// by a comma. Slot 0 is always "#00::"; entries beyond the page's slots are ignored.
void SetPageKeys(std::array<std::string, kPageSlots>& slots, std::string rest) {
  if (rest.find('[') != std::string::npos) {
    const std::size_t close = rest.find(']');
    if (close != std::string::npos) rest.erase(0, close + 1);
  }
  slots[0] = "#00::";
  for (std::size_t slot = 1; slot < slots.size() && rest.find(',') != std::string::npos; ++slot) {
    slots[slot] = "#0" + rest.substr(0, 1) + "::";
    rest.erase(0, 2);
  }
}

// The file is text written with CR LF line ends, which a 59-character read can cut between
// the CR and the LF. Read as one line end there, the LF does not set a page of its own.
void JoinCutLineEnd(char* line, std::FILE* file) {
  const std::size_t length = std::strlen(line);
  if (length + 1 < kLineBuffer || line[length - 1] != '\r') return;
  const int next = std::getc(file);
  if (next == '\n') {
    line[length - 1] = '\n';
  } else if (next != EOF) {
    std::ungetc(next, file);
  }
}

}  // namespace

bool LoadPageFile(const char* path, PageKeyTable& pageKeys, platform::Messages& messages) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  pageKeys = {};

  // Lines beyond the fifth have no page and are not read.
  char line[kLineBuffer];
  for (auto& page : pageKeys) {
    if (std::fgets(line, kLineBuffer, file) == nullptr) {
      if (std::ferror(file) != 0) {
        messages.ShowMessage("Error Reading from file", "Error", platform::MessageButtons::Ok);
        if (std::fclose(file) != 0) {
          messages.ShowMessage("Could not Close File", "Error", platform::MessageButtons::Ok);
        }
        return true;
      }
      break;
    }
    JoinCutLineEnd(line, file);
    SetPageKeys(page, line);
  }
  std::fclose(file);
  return true;
}

}  // namespace decode
