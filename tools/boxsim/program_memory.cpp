/*
 * Moves the 64 KB space to and from a raw image file, erases flash and computes its CRC. Load and
 * Save carry the whole space, while Erase and Crc stop at flashSize_; a failed Load leaves the
 * contents as they were.
 */
#include "program_memory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace boxsim {

bool ProgramMemory::Load(const std::string& path, std::string& error) {
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return true;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::array<std::uint8_t, kSpace> image{};
  file.read(reinterpret_cast<char*>(image.data()), kSpace);
  const bool whole = file.gcount() == static_cast<std::streamsize>(kSpace);
  // A short file fails the count, a long one the peek: 65537 bytes fill the image and leave one
  // over.
  if (!whole || file.peek() != std::ifstream::traits_type::eof()) {
    error = path + ": not a program-memory image of " + std::to_string(kSpace) + " bytes";
    return false;
  }
  contents_ = image;
  return true;
}

bool ProgramMemory::Save(const std::string& path, std::string& error) const {
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(contents_.data()), kSpace);
    // Closing flushes what is still buffered, so a failed write shows in the test below, before
    // the old image is replaced.
    file.close();
    if (!file) {
      error = temporary + ": " + std::strerror(errno);
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code renamed;
  // The temporary stands in the same folder as the target, so the rename replaces the old image in
  // one step.
  std::filesystem::rename(temporary, path, renamed);
  if (renamed) {
    error = path + ": " + renamed.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void ProgramMemory::Erase(std::size_t begin, std::size_t end) {
  for (std::size_t address = begin; address < end && address < flashSize_; ++address) contents_[address] = 0xFF;
}

std::uint16_t ProgramMemory::Crc() const {
  return FlashCrc(contents_.data(), flashSize_);
}

std::uint16_t FlashCrc(const std::uint8_t* bytes, std::size_t count) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
  }
  // With a count of 0 the preset comes back inverted, as 0x0000.
  return static_cast<std::uint16_t>(~crc);
}

}  // namespace boxsim
