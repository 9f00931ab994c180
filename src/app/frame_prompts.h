// The firmware service's prompts as the window shows them: message boxes captioned
// "Status" and "Error", and the progress address in row 0 of the screen grid.
#pragma once

#include "app/main_frame.h"
#include "flash/ocd_prompts.h"

class FramePrompts final : public flash::Prompts {
 public:
  FramePrompts(CMainFrame& frame, platform::Messages& messages) : frame_(frame), messages_(messages) {}

  bool Ask(const std::string& question, flash::AskButtons buttons) override;
  void Tell(const std::string& text) override;
  void Fail(const std::string& text) override;
  void Progress(const std::string& addressText) override;

 private:
  CMainFrame& frame_;
  platform::Messages& messages_;
};
