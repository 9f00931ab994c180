// The chip's 64 KB program-memory space and the flash that fills the first part of it:
// flash bits can only be cleared by programming and set again by an erase; reads past the
// flash read 0xFF and writes there are lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace boxsim {

class ProgramMemory {
 public:
  static constexpr std::size_t kSpace = 65536;

  // `flashSize` is 1 to kSpace bytes.
  explicit ProgramMemory(std::size_t flashSize) : flashSize_(flashSize) { contents_.fill(0xFF); }

  // A raw image of the whole space; no file at `path` leaves the memory erased. False with
  // `error` set when the file cannot be read or is not exactly kSpace bytes.
  bool Load(const std::string& path, std::string& error);
  // Replaces the file at `path` with the whole space, never leaving half a file.
  bool Save(const std::string& path, std::string& error) const;

  std::uint8_t Read(std::uint16_t address) const { return address < flashSize_ ? contents_[address] : 0xFF; }
  void Program(std::uint16_t address, std::uint8_t value) {
    if (address < flashSize_) contents_[address] &= value;
  }
  // Sets [begin, end) to 0xFF, as far as the flash reaches.
  void Erase(std::size_t begin, std::size_t end);
  void EraseAll() { Erase(0, flashSize_); }
  // The chip's check of its flash: CRC-16 with the polynomial 0x1021 taken bit-reversed
  // (0x8408), preset 0xFFFF and the result inverted.
  std::uint16_t Crc() const;

 private:
  std::size_t flashSize_;
  std::array<std::uint8_t, kSpace> contents_;
};

// The same CRC over any bytes; "123456789" gives 0x906E.
std::uint16_t FlashCrc(const std::uint8_t* bytes, std::size_t count);

}  // namespace boxsim
