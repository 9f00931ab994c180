// The sentence keys of the five pages when no page file is read.
#pragma once

#include <array>
#include <string>

using PageKeyTable = std::array<std::array<std::string, 9>, 5>;

const PageKeyTable& DefaultPageKeys();
