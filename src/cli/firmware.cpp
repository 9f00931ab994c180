// save and flash: the firmware service over the box's line.
#include <cerrno>
#include <filesystem>

#include "cli/box_line.h"
#include "cli/commands.h"
#include "cli/console_prompts.h"
#include "cli/exit_status.h"
#include "flash/flash_dump.h"
#include "flash/flash_load.h"
#include "flash/image_span.h"
#include "platform/failure_reason.h"
#include "serial/box_commands.h"

namespace cli {
namespace {

// The firmware service asks before it changes anything: a command that nobody can answer
// does not start.
bool QuestionsCanBeAnswered(const char* command, Console& console) {
  if (console.answers.CanAnswer()) return true;
  std::fprintf(console.err,
               "kelvane-cli: %s asks questions and there is no terminal to ask on: answer them with --yes, --no or "
               "--answers\n",
               command);
  return false;
}

// The window's title changes as status lines; a console has no window to repaint.
class ConsoleLoadDisplay final : public flash::LoadDisplay {
 public:
  explicit ConsoleLoadDisplay(std::FILE* err) : err_(err) {}

  void ShowTitle(const std::string& title) override { std::fprintf(err_, "%s\n", title.c_str()); }
  // The console shows no status text to go back to.
  void RestoreTitle() override {}
  void Redraw() override {}

 private:
  std::FILE* err_;
};

// The line opened as CONNECT opens it, for the firmware service; the reader hands on no
// blocks, since no screen is shown meanwhile.
int OpenFirmwareLine(const char* command, const Options& options, Console& console, std::optional<LineChoice>& line,
                     serial::Connection& connection) {
  if (!QuestionsCanBeAnswered(command, console)) return kExitUsage;
  line = ChooseLine(options, console);
  if (!line) return kExitUsage;
  return OpenBoxLine(
      *line, console, [](const std::string&) {}, connection);
}

// A command stopped by a signal exits as a shell reports one that the signal ended.
int StoppedStatus(const Console& console) {
  return 128 + console.loop.LastSignal();
}

// What the save's end tells a script.
int SaveStatus(flash::DumpEnd end, const ConsolePrompts& prompts, const Console& console) {
  switch (end) {
    case flash::DumpEnd::Verified:
    case flash::DumpEnd::Declined:
      return kExitDone;
    case flash::DumpEnd::Untrusted:
      return kExitBox;
    case flash::DumpEnd::Failed:
      return prompts.FailureStatus();
    case flash::DumpEnd::Stopped:
      return StoppedStatus(console);
  }
  return kExitBox;
}

}  // namespace

int RunSave(const Options& options, Console& console) {
  std::error_code error;
  if (!options.force &&
      std::filesystem::symlink_status(options.file, error).type() != std::filesystem::file_type::not_found) {
    std::fprintf(console.err, "kelvane-cli: %s exists: give --force to replace it\n", options.file.c_str());
    return kExitFile;
  }
  std::optional<LineChoice> line;
  serial::Connection connection;
  const int opened = OpenFirmwareLine("save", options, console, line, connection);
  if (opened != kExitDone) return opened;
  // The debugger's answers are the dump's alone, as in the window.
  const serial::ReaderThread::Pause pause = connection.reader->HoldOff();
  const platform::LowLatency lowLatency(connection.device.get());

  flash::DumpFile file(options.file);
  if (!file.IsOpen()) {
    console.messages.ShowMessage(
        platform::WithReason("Could not Open Flash File", options.file, platform::SystemErrorText(errno)), "Error",
        platform::MessageButtons::Ok);
    return kExitFile;
  }
  ConsolePrompts prompts(console.answers, console.loop, console.out, console.err, console.errTerminal,
                         flash::AddressSpan{});
  flash::OcdLink link(connection.device.get(), line->baudRate, prompts);
  return SaveStatus(flash::DumpFlashToFile(file, link, prompts), prompts, console);
}

int RunFlash(const Options& options, Console& console) {
  std::optional<LineChoice> line;
  serial::Connection connection;
  const int opened = OpenFirmwareLine("flash", options, console, line, connection);
  if (opened != kExitDone) return opened;

  // Read and checked once: the load sends what was checked.
  const flash::CheckedImage image = flash::ReadCheckedImage(options.file);
  ConsolePrompts prompts(console.answers, console.loop, console.out, console.err, console.errTerminal,
                         flash::ImageAddressSpan(image.text));
  ConsoleLoadDisplay display(console.err);
  flash::LoadEnd end;
  bool stopped = false;
  {
    // The box's answers are the load's alone, as in the window.
    const serial::ReaderThread::Pause pause = connection.reader->HoldOff();
    const platform::LowLatency lowLatency(connection.device.get());
    flash::FlashLoad load(*connection.device, line->baudRate, prompts, display);
    end = load.Run(image);
    stopped = load.Stopped();
  }
  const int failure = stopped ? StoppedStatus(console) : prompts.FailureStatus();
  // A line lost during the load takes the G sentence with it, as in the window.
  if (connection.device->HungUp() || !connection.reader->Running())
    return failure != kExitDone ? failure : ReportEnding(Ending::HungUp, console);
  if (!flash::SendsCommandG(end)) return failure;
  const int sent = SendSentence(connection, serial::kBoxCommandG, console);
  return failure != kExitDone ? failure : sent;
}

}  // namespace cli
