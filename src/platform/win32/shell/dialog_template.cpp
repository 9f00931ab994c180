/*
 * Builds a dialog template as a run of 16-bit words: the constructor writes the header, and each
 * Add appends one control and raises the count in that header. Seal then copies the words into
 * buffer_, so data() is complete after every step, but a pointer taken from it does not outlast
 * the next Add.
 */
#include "platform/win32/shell/dialog_template.h"

#include <windows.h>

#include <cstring>

namespace platform {

DialogTemplate::DialogTemplate(const std::wstring& caption, short width, short height) {
  DoubleWord(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  DoubleWord(0);
  // Kept as an index (4, after two double words) because words_ may move as it grows.
  countAt_ = words_.size();
  Word(0);
  for (const short value : {short{0}, short{0}, width, height}) Word(static_cast<std::uint16_t>(value));
  Word(0);  // no menu
  Word(0);  // the dialog class
  Text(caption);
  Word(8);
  Text(L"MS Shell Dlg");
  Seal();
}

void DialogTemplate::Add(Control control, std::uint32_t style, short x, short y, short width, short height,
                         std::uint16_t id, const std::wstring& text) {
  // Each item must start on a double word, and the texts before it can leave an odd number of
  // words.
  AlignToDoubleWord();
  DoubleWord(style | WS_CHILD | WS_VISIBLE);
  DoubleWord(0);
  for (const short value : {x, y, width, height}) Word(static_cast<std::uint16_t>(value));
  Word(id);
  // 0xFFFF says that the class follows as an atom, not as a name.
  Word(0xFFFF);
  Word(static_cast<std::uint16_t>(control));
  Text(text);
  Word(0);  // no creation data
  ++words_[countAt_];
  Seal();
}

void DialogTemplate::DoubleWord(std::uint32_t value) {
  Word(static_cast<std::uint16_t>(value & 0xFFFF));
  Word(static_cast<std::uint16_t>(value >> 16));
}

void DialogTemplate::Text(const std::wstring& text) {
  for (const wchar_t c : text) Word(static_cast<std::uint16_t>(c));
  Word(0);
}

void DialogTemplate::AlignToDoubleWord() {
  if (words_.size() % 2 != 0) Word(0);
}

void DialogTemplate::Seal() {
  // Rounded up to whole double words: 7 words take 4, the last half zero.
  buffer_.assign((words_.size() + 1) / 2, 0);
  std::memcpy(buffer_.data(), words_.data(), words_.size() * sizeof(std::uint16_t));
}

}  // namespace platform
