/*
 * Turns a filter text into the null-separated list the file dialogs read.
 */
#include "platform/win32/shell/file_filter.h"

#include "platform/file_filter_pairs.h"
#include "platform/win32/wide_text.h"

namespace platform {

std::wstring FileDialogFilter(const std::string& filter) {
  std::wstring pairs;
  for (const FileFilterPair& pair : ParseFileFilter(filter)) {
    pairs += WideFromBytes(pair.description) + L'\0' + WideFromBytes(pair.patterns) + L'\0';
  }
  // The second null ends the list; without pairs the text stays empty, which RunFileDialog passes
  // as null.
  if (!pairs.empty()) pairs += L'\0';
  return pairs;
}

}  // namespace platform
