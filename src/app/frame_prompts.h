// The firmware service's prompts as the window shows them: message boxes captioned
// "Status" and "Error", and the progress address in row 0 of the screen grid.
#pragma once

#include "app/main_frame.h"
#include "flash/flash_load.h"
#include "flash/ocd_prompts.h"

// What a FLASH load shows in the window besides its prompts: the title and a full repaint.
class FrameLoadDisplay final : public flash::LoadDisplay {
 public:
  FrameLoadDisplay(CMainFrame& frame, platform::Window& window) : frame_(frame), window_(window) {}

  void ShowTitle(const std::string& title) override { window_.SetTitle(title); }
  void RestoreTitle() override { window_.SetTitle(frame_.m_strBoxStatus); }
  void Redraw() override;

 private:
  CMainFrame& frame_;
  platform::Window& window_;
};

class FramePrompts final : public flash::Prompts {
 public:
  FramePrompts(CMainFrame& frame, platform::Messages& messages) : frame_(frame), messages_(messages) {}

  bool Ask(const std::string& question, flash::AskButtons buttons) override;
  void Tell(const std::string& text) override;
  void Fail(const std::string& text) override;
  void Progress(const std::string& addressText) override;
  void Redraw() override;

 private:
  CMainFrame& frame_;
  platform::Messages& messages_;
};
