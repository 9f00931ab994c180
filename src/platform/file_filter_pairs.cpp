#include "platform/file_filter_pairs.h"

namespace platform {

std::vector<FileFilterPair> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (std::string::size_type bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1) {
    fields.push_back(filter.substr(start, bar - start));
  }
  fields.push_back(filter.substr(start));
  std::vector<FileFilterPair> pairs;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].empty() || fields[i + 1].empty()) break;
    pairs.push_back({fields[i], fields[i + 1]});
  }
  return pairs;
}

}  // namespace platform
