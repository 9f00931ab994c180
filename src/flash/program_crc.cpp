/*
 * Computes a bit-reflected CRC-16 one bit at a time and uses it to find how much of a memory copy
 * the chip's CRC covers. Both calculations start from the same preset, feed bytes through Update
 * and invert only in Finish, so they agree for the same bytes.
 */
#include "flash/program_crc.h"

#include <array>

namespace flash {
namespace {

constexpr std::uint16_t kPreset = 0xFFFF;
constexpr std::uint16_t kReversedPolynomial = 0x8408;

constexpr std::size_t kKiB = 1024;
// Must stay ascending: MatchingProgramSize extends one running CRC from each size to the next and
// cannot go back.
constexpr std::array<std::size_t, 9> kSizes = {1 * kKiB,  2 * kKiB,  4 * kKiB,  8 * kKiB, 16 * kKiB,
                                               24 * kKiB, 32 * kKiB, 48 * kKiB, 64 * kKiB};

std::uint16_t Update(std::uint16_t crc, std::uint8_t byte) {
  crc ^= byte;
  for (int bit = 0; bit < 8; ++bit) {
    crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ kReversedPolynomial)
                         : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

std::uint16_t Finish(std::uint16_t crc) {
  return static_cast<std::uint16_t>(~crc);
}

}  // namespace

std::uint16_t ProgramCrc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = kPreset;
  for (const std::uint8_t byte : bytes) crc = Update(crc, byte);
  return Finish(crc);
}

std::span<const std::size_t> ProgramMemorySizes() {
  return kSizes;
}

std::optional<std::size_t> MatchingProgramSize(std::span<const std::uint8_t> memory, std::uint16_t chipCrc) {
  // One pass: the CRC of each size is the running CRC where that size ends.
  std::uint16_t crc = kPreset;
  std::size_t done = 0;
  for (const std::size_t size : kSizes) {
    if (size > memory.size()) break;
    for (; done < size; ++done) crc = Update(crc, memory[done]);
    // Finish leaves crc itself uninverted, so the next size can carry on from it.
    if (Finish(crc) == chipCrc) return size;
  }
  return std::nullopt;
}

}  // namespace flash
