#include "app/frame_prompts.h"

#include <algorithm>

#include "flash/progress_row.h"

using platform::MessageButtons;
using platform::MessageResult;

namespace {

void RedrawWhole(CMainFrame& frame) {
  frame.m_bRedrawBackground = true;
  frame.RepaintWindow();
}

}  // namespace

bool FramePrompts::Ask(const std::string& question, flash::AskButtons buttons) {
  const bool yesNo = buttons == flash::AskButtons::YesNo;
  const MessageResult answer =
      messages_.ShowMessage(question, "Status", yesNo ? MessageButtons::YesNo : MessageButtons::OkCancel);
  // Any answer but Yes or OK, whichever the box offered, counts as a refusal.
  return answer == (yesNo ? MessageResult::Yes : MessageResult::Ok);
}

void FramePrompts::Tell(const std::string& text) {
  messages_.ShowMessage(text, "Status", MessageButtons::Ok);
}

void FramePrompts::Fail(const std::string& text) {
  messages_.ShowMessage(text, "Error", MessageButtons::Ok);
}

void FrameLoadDisplay::Redraw() {
  RedrawWhole(frame_);
}

void FramePrompts::Redraw() {
  RedrawWhole(frame_);
}

void FramePrompts::Progress(const std::string& addressText) {
  const auto cells = flash::ProgressRowCells(addressText);
  std::copy(cells.begin(), cells.end(), frame_.m_nGrid[0]);
  // Only row 0 changed, so this paint skips the background; OnPaint then sets the flag back to
  // true.
  frame_.m_bRedrawBackground = false;
  frame_.RepaintWindow();
}
