// How the firmware service talks to its user: questions, notices, failures and the
// progress address. The window shows them as message boxes and in row 0 of the screen;
// a console shows them on its terminal.
#pragma once

#include <string>

namespace flash {

enum class AskButtons { YesNo, OkCancel };

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A question ("Status"): true for Yes or OK.
  virtual bool Ask(const std::string& question, AskButtons buttons) = 0;
  // A notice ("Status"), acknowledged with OK.
  virtual void Tell(const std::string& text) = 0;
  // A failure ("Error"), acknowledged with OK.
  virtual void Fail(const std::string& text) = 0;
  // The address being worked on, four hex digits, shown at once.
  virtual void Progress(const std::string& addressText) = 0;

  // The whole window painted again, background included; a console has none.
  virtual void Redraw() {}

  // How many times the user has asked the work to stop (a console's Ctrl+C), looked at
  // between exchanges. A window asks by closing, which its boxes answer.
  virtual int StopRequests() const { return 0; }
  // Asked to stop where stopping would harm more than going on, the work goes on to its
  // end: say so, and that asking again stops it.
  virtual void GoingOnDespiteStop() {}
};

}  // namespace flash
