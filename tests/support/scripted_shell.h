// A shell for tests: records every message box, title change and repaint, answers
// questions and file dialogs from a script, and paints into a 240 x 286 frame buffer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace test {

struct MessageRecord {
  std::string text;
  std::string caption;
  platform::MessageButtons buttons;
  bool operator==(const MessageRecord&) const = default;
};

class ScriptedShell : public platform::Shell {
 public:
  ScriptedShell();

  // --- Script -----------------------------------------------------------------------
  // Answers for the next questions (Yes/No, OK/Cancel), in order, each kAnswerPause after
  // its question. A plain OK box is answered OK at once without using the script; a question with no scripted answer is
  // counted in unscriptedQuestions and answered No or Cancel.
  void AnswerQuestions(std::initializer_list<platform::MessageResult> answers);
  // Called with every message box as it is shown; lets a test act while it is open.
  std::function<void(const MessageRecord&)> onMessageBox;
  // Called by every RepaintNow before the paint; lets a test look at the record as it is
  // painted.
  std::function<void()> onRepaint;
  // Answers for the next file dialogs; with none left the dialog is cancelled.
  void AnswerFileDialog(platform::FileDialogResult result);
  bool refuseCommandBar = false;
  bool refuseTrayAdd = false;
  bool refuseTrayRemove = false;
  bool noTray = false;  // a desktop without a notification area
  int aboutBoxResult = platform::kDialogCancel;
  // Answers for the next choice dialogs (an item's index, or nothing for Cancel); with
  // none left the dialog is cancelled.
  std::deque<std::optional<int>> choiceAnswers;

  // --- What happened ----------------------------------------------------------------
  std::vector<MessageRecord> messages;
  int unscriptedQuestions = 0;
  std::vector<std::string> titles;  // every SetTitle, in order
  std::string title;                // the current title
  int repaints = 0;                 // RepaintNow calls
  // When each RepaintNow's paint was done, in order.
  std::vector<std::chrono::steady_clock::time_point> repaintTimes;
  int paints = 0;  // paint handler runs
  std::vector<platform::FileDialogRequest> fileDialogs;
  bool windowCreated = false;
  bool windowClosed = false;
  int bringToFrontCount = 0;
  int aboutBoxCount = 0;

  // The command bar as the user would see it.
  bool commandBarExists = false;
  std::vector<res::MenuItem> menuBar;
  std::vector<res::ToolbarButton> toolbarButtons;
  platform::BitmapHandle toolbarImages;
  std::map<unsigned, bool> checks;  // command -> checked, for every command of the menu bar
  bool darkPalette = false;         // the last SetDarkPalette
  std::set<unsigned> CheckedCommands() const;

  // The tray icon while it is registered, as registered, and its tip and menu now.
  bool trayIconShown = false;
  platform::TrayIconRequest trayIcon;
  std::string trayTip;
  std::vector<res::MenuItem> trayMenu;

  std::string statusText;                                // the status bar's line
  std::map<unsigned, std::chrono::milliseconds> timers;  // started timers by id
  std::map<unsigned, int> timerStarts;                   // how often each was started
  std::vector<platform::ChoiceRequest> choiceDialogs;

  // The window's client area after the last paint.
  const platform::Bitmap& screen() const { return screen_; }
  platform::Bitmap& screen() { return screen_; }

  // Sends a command or message to the window, as the window system would.
  void SendCommand(unsigned command);
  void SendWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  // Paints the window the way the system does when it uncovers it.
  void SystemPaint();

  // --- The UI thread ------------------------------------------------------------------
  // Runs the tasks posted so far; the calling thread is the UI thread.
  void RunPosted();
  // Runs posted tasks until `done` holds or `timeout` passes; returns `done()`.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Waits, running nothing, until a task is posted; false when none came within `timeout`.
  bool WaitUntilPosted(std::chrono::milliseconds timeout);

  // --- platform::Shell ---------------------------------------------------------------
  bool CreateFrameWindow(const std::string& title, platform::WindowHandlers handlers) override;
  void SetTitle(const std::string& title) override;
  void RepaintNow() override;
  void BringToFront() override;
  void Close() override;
  void PostToUiThread(std::function<void()> task) override;
  platform::MessageResult ShowMessage(const std::string& text, const std::string& caption,
                                      platform::MessageButtons buttons) override;
  platform::FileDialogResult RunFileDialog(const platform::FileDialogRequest& request) override;
  bool CreateCommandBar() override;
  void ClearCommandBar() override;
  void InsertMenuBar(const std::vector<res::MenuItem>& menu) override;
  void CheckMenuItem(unsigned command, bool checked) override;
  void AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons, const platform::BitmapHandle& images) override;
  void SetDarkPalette(bool dark) override;
  bool AddTrayIcon(const platform::TrayIconRequest& request) override;
  bool RemoveTrayIcon(unsigned id) override;
  int RunAboutBox() override;
  void StartTimer(unsigned id, std::chrono::milliseconds period) override;
  std::optional<int> RunChoiceDialog(const platform::ChoiceRequest& request) override;
  // The headless window has no chart window.
  platform::RecordingViewer* Recordings() override { return nullptr; }
  void SetStatusText(const std::string& text) override;
  void SetTrayTip(unsigned id, const std::string& tip) override;
  void SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) override;

 private:
  platform::WindowHandlers handlers_;
  platform::Bitmap screen_;
  std::deque<platform::MessageResult> answers_;
  std::deque<platform::FileDialogResult> fileAnswers_;

  std::mutex postedMutex_;
  std::condition_variable postedChanged_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace test
