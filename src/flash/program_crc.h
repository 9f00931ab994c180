// The CRC the chip's debugger computes over its program memory, and the check of a copy
// of that memory against it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace flash {

// CRC-16 with the polynomial 0x1021 taken bit-reversed (0x8408), preset 0xFFFF, the
// result inverted: "123456789" gives 0x906E.
std::uint16_t ProgramCrc(std::span<const std::uint8_t> bytes);

// The program memory sizes the chip family comes in, smallest first (1 KB to 64 KB).
std::span<const std::size_t> ProgramMemorySizes();

// The chip computes its CRC over all of its program memory, whose size the program is
// not told. The smallest size of the family whose CRC over the start of `memory` equals
// `chipCrc`; nothing when none does. `memory` covers the whole 64 KB address space.
std::optional<std::size_t> MatchingProgramSize(std::span<const std::uint8_t> memory, std::uint16_t chipCrc);

}  // namespace flash
