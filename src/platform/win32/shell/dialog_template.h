// Dialog boxes described in memory (DLGTEMPLATE), so that the program carries no dialog
// resources: the port picker and the About box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class DialogTemplate {
 public:
  // Predefined control classes by their atoms.
  enum class Control : std::uint16_t { Button = 0x0080, Static = 0x0082, ComboBox = 0x0085 };

  // A modal box of `width` x `height` dialog units in the shell's dialog font.
  DialogTemplate(const std::wstring& caption, short width, short height);
  void Add(Control control, std::uint32_t style, short x, short y, short width, short height, std::uint16_t id,
           const std::wstring& text = {});
  // DWORD-aligned, as DialogBoxIndirectParamW requires.
  const void* data() const { return buffer_.data(); }

 private:
  void Word(std::uint16_t word) { words_.push_back(word); }
  void DoubleWord(std::uint32_t value);
  void Text(const std::wstring& text);
  void AlignToDoubleWord();
  void Seal();

  std::vector<std::uint16_t> words_;
  std::vector<std::uint32_t> buffer_;
  std::size_t countAt_ = 0;  // where the item count is in words_
};

}  // namespace platform
