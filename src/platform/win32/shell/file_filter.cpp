#include "platform/win32/shell/file_filter.h"

#include <vector>

#include "platform/win32/wide_text.h"

namespace platform {

std::wstring FileDialogFilter(const std::string& filter) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (std::string::size_type bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1) {
    fields.push_back(filter.substr(start, bar - start));
  }
  fields.push_back(filter.substr(start));
  std::wstring pairs;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].empty() || fields[i + 1].empty()) break;
    pairs += WideFromBytes(fields[i]) + L'\0' + WideFromBytes(fields[i + 1]) + L'\0';
  }
  if (!pairs.empty()) pairs += L'\0';
  return pairs;
}

}  // namespace platform
