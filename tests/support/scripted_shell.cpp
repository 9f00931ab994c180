/*
 * Stands in for the window system: calls from the program are recorded in plain fields, and
 * dialogs are answered from queues the test fills beforehand. CreateFrameWindow stores the
 * program's handlers, and until then commands, messages and paints sent by the test do nothing.
 * Tasks may be posted from any thread, but they run only when the test calls RunPosted or
 * RunUntil. Only the queue of posted tasks is locked, so the rest belongs to one thread.
 */
#include "support/scripted_shell.h"

#include <thread>

#include "support/answer_pause.h"

namespace test {
namespace {

// Walks the menu tree depth first and enters each command as unchecked. An item with command 0
// gets no entry, but its children are still visited.
void CollectCommands(const std::vector<res::MenuItem>& items, std::map<unsigned, bool>& checks) {
  for (const auto& item : items) {
    if (item.command != 0) checks[item.command] = false;
    CollectCommands(item.children, checks);
  }
}

}  // namespace

ScriptedShell::ScriptedShell() : screen_(240, 286, 0xFF000000u) {}

void ScriptedShell::AnswerQuestions(std::initializer_list<platform::MessageResult> answers) {
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void ScriptedShell::AnswerFileDialog(platform::FileDialogResult result) {
  fileAnswers_.push_back(std::move(result));
}

std::set<unsigned> ScriptedShell::CheckedCommands() const {
  std::set<unsigned> out;
  for (const auto& [command, checked] : checks) {
    if (checked) out.insert(command);
  }
  return out;
}

void ScriptedShell::SendCommand(unsigned command) {
  if (handlers_.command) handlers_.command(command);
}

void ScriptedShell::SendWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (handlers_.message) handlers_.message(message, wParam, lParam);
}

void ScriptedShell::SystemPaint() {
  if (!handlers_.paint) return;
  platform::BitmapCanvas canvas(screen_);
  handlers_.paint(canvas);
  ++paints;
}

// The queue is swapped out under the lock and run after it is released, so a task can itself call
// PostToUiThread without deadlock. What it posts waits for the next call.
void ScriptedShell::RunPosted() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    tasks.swap(posted_);
  }
  for (auto& task : tasks) task();
}

// Alternates between running tasks and testing `done`, sleeping until a post arrives. The deadline
// is fixed once, so wake-ups do not extend it. When it passes, one last drain and test decide the
// result.
bool ScriptedShell::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    RunPosted();
    if (done()) return true;
    std::unique_lock<std::mutex> lock(postedMutex_);
    if (!postedChanged_.wait_until(lock, deadline, [this] { return !posted_.empty(); })) {
      lock.unlock();
      RunPosted();
      return done();
    }
  }
}

bool ScriptedShell::WaitUntilPosted(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(postedMutex_);
  return postedChanged_.wait_for(lock, timeout, [this] { return !posted_.empty(); });
}

bool ScriptedShell::CreateFrameWindow(const std::string& newTitle, platform::WindowHandlers handlers) {
  handlers_ = std::move(handlers);
  windowCreated = true;
  title = newTitle;
  titles.push_back(newTitle);
  return true;
}

void ScriptedShell::SetTitle(const std::string& newTitle) {
  title = newTitle;
  titles.push_back(newTitle);
}

// The hook runs before the paint and the time is taken after it, so each entry in repaintTimes
// marks a finished paint.
void ScriptedShell::RepaintNow() {
  ++repaints;
  if (onRepaint) onRepaint();
  SystemPaint();
  repaintTimes.push_back(std::chrono::steady_clock::now());
}

void ScriptedShell::BringToFront() {
  ++bringToFrontCount;
  RepaintNow();
}

void ScriptedShell::Close() {
  windowClosed = true;
}

void ScriptedShell::PostToUiThread(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  postedChanged_.notify_all();
}

// The message is recorded before the hook runs, so the hook can inspect it. An Ok box returns at
// once and uses up no scripted answer. A question with none left gets No or Cancel and is counted
// in unscriptedQuestions.
platform::MessageResult ScriptedShell::ShowMessage(const std::string& text, const std::string& caption,
                                                   platform::MessageButtons buttons) {
  messages.push_back({text, caption, buttons});
  if (onMessageBox) onMessageBox(messages.back());
  if (buttons == platform::MessageButtons::Ok) return platform::MessageResult::Ok;
  if (!answers_.empty()) {
    std::this_thread::sleep_for(kAnswerPause);
    const platform::MessageResult answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  ++unscriptedQuestions;
  return buttons == platform::MessageButtons::YesNo ? platform::MessageResult::No : platform::MessageResult::Cancel;
}

platform::FileDialogResult ScriptedShell::RunFileDialog(const platform::FileDialogRequest& request) {
  fileDialogs.push_back(request);
  if (fileAnswers_.empty()) return {false, request.initialName};
  platform::FileDialogResult answer = fileAnswers_.front();
  fileAnswers_.pop_front();
  return answer;
}

bool ScriptedShell::CreateCommandBar() {
  if (refuseCommandBar) return false;
  commandBarExists = true;
  return true;
}

void ScriptedShell::ClearCommandBar() {
  menuBar.clear();
  toolbarButtons.clear();
  toolbarImages.reset();
  checks.clear();
}

void ScriptedShell::InsertMenuBar(const std::vector<res::MenuItem>& menu) {
  menuBar = menu;
  checks.clear();
  CollectCommands(menuBar, checks);
}

// Commands that are not in the inserted menu are ignored, so `checks` keeps exactly the menu's own
// commands.
void ScriptedShell::CheckMenuItem(unsigned command, bool checked) {
  const auto it = checks.find(command);
  if (it != checks.end()) it->second = checked;
}

void ScriptedShell::AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons,
                                      const platform::BitmapHandle& images) {
  toolbarButtons.insert(toolbarButtons.end(), buttons.begin(), buttons.end());
  toolbarImages = images;
}

void ScriptedShell::SetDarkPalette(bool dark) {
  darkPalette = dark;
}

// With noTray set the call still reports success but records no icon, so later tip and menu
// changes are dropped too.
bool ScriptedShell::AddTrayIcon(const platform::TrayIconRequest& request) {
  if (refuseTrayAdd) return false;
  if (!noTray) {
    trayIconShown = true;
    trayIcon = request;
    trayTip = request.tip;
    trayMenu = request.menu;
  }
  return true;
}

bool ScriptedShell::RemoveTrayIcon(unsigned /*id*/) {
  if (refuseTrayRemove) return false;
  trayIconShown = false;
  return true;
}

int ScriptedShell::RunAboutBox() {
  ++aboutBoxCount;
  return aboutBoxResult;
}

void ScriptedShell::StartTimer(unsigned id, std::chrono::milliseconds period) {
  timers[id] = period;
  ++timerStarts[id];
}

// Nothing is returned both when the script has run out and when the scripted answer is itself
// empty.
std::optional<int> ScriptedShell::RunChoiceDialog(const platform::ChoiceRequest& request) {
  choiceDialogs.push_back(request);
  if (choiceAnswers.empty()) return std::nullopt;
  const std::optional<int> answer = choiceAnswers.front();
  choiceAnswers.pop_front();
  return answer;
}

void ScriptedShell::SetStatusText(const std::string& text) {
  statusText = text;
}

void ScriptedShell::SetTrayTip(unsigned id, const std::string& tip) {
  if (trayIconShown && id == trayIcon.id) trayTip = tip;
}

void ScriptedShell::SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) {
  if (trayIconShown && id == trayIcon.id) trayMenu = menu;
}

}  // namespace test
