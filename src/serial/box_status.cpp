/*
 * Cuts the box's status text out of a block, updating the caller's string in place.
 */
#include "serial/box_status.h"

namespace serial {

void UpdateBoxStatus(const std::string& block, std::string& status) {
  const std::string::size_type start = block.find(kBoxStatusKey);
  if (start == std::string::npos) {
    status.clear();
    return;
  }
  // Also keeps substr's start in range; past the end it would throw.
  if (start + 34 >= block.size()) return;
  const std::string field = block.substr(start + sizeof kBoxStatusKey - 1, 10);
  const std::string::size_type comma = field.find(',');
  status = comma == std::string::npos ? std::string() : field.substr(0, comma);
}

}  // namespace serial
