// The box's status text, carried by its "$PQRVS," sentence.
#pragma once

#include <string>

namespace serial {

// The key of the box's status sentence.
inline constexpr char kBoxStatusKey[] = "$PQRVS,";

// Takes the status text from `block` into `status`: the ten characters after "$PQRVS,"
// up to the first comma (none: empty). A block without the sentence empties it; one
// whose sentence starts within its last 34 characters leaves it as it is.
void UpdateBoxStatus(const std::string& block, std::string& status);

}  // namespace serial
