// save and flash: the firmware service over the box's line.
#include "cli/box_line.h"
#include "cli/commands.h"
#include "cli/console_prompts.h"
#include "cli/exit_status.h"
#include "flash/flash_dump.h"
#include "flash/flash_load.h"
#include "flash/image_span.h"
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

}  // namespace

int RunSave(const Options& options, Console& console) {
  std::optional<LineChoice> line;
  serial::Connection connection;
  const int opened = OpenFirmwareLine("save", options, console, line, connection);
  if (opened != kExitDone) return opened;
  // The debugger's answers are the dump's alone, as in the window.
  const serial::ReaderThread::Pause pause = connection.reader->HoldOff();
  const platform::LowLatency lowLatency(connection.device.get());

  flash::DumpFile file(options.file);
  if (!file.IsOpen()) {
    console.messages.ShowMessage("Could not Open Flash File", "Error", platform::MessageButtons::Ok);
    return kExitFile;
  }
  ConsolePrompts prompts(console.answers, console.out, console.err, console.errTerminal, flash::AddressSpan{});
  flash::OcdLink link(connection.device.get(), line->baudRate, prompts);
  if (flash::DumpFlashToFile(file, link, prompts)) return kExitDone;
  // Without a failure the answer was No: nothing was read.
  return prompts.FailureStatus();
}

int RunFlash(const Options& options, Console& console) {
  std::optional<LineChoice> line;
  serial::Connection connection;
  const int opened = OpenFirmwareLine("flash", options, console, line, connection);
  if (opened != kExitDone) return opened;

  ConsolePrompts prompts(console.answers, console.out, console.err, console.errTerminal,
                         flash::ImageAddressSpan(options.file));
  ConsoleLoadDisplay display(console.err);
  flash::LoadEnd end;
  {
    // The box's answers are the load's alone, as in the window.
    const serial::ReaderThread::Pause pause = connection.reader->HoldOff();
    const platform::LowLatency lowLatency(connection.device.get());
    flash::FlashLoad load(*connection.device, line->baudRate, prompts, display);
    end = load.Run(options.file);
  }
  const int failure = prompts.FailureStatus();
  // A line lost during the load takes the G sentence with it, as in the window.
  if (!connection.reader->Running()) return failure != kExitDone ? failure : ReportEnding(Ending::HungUp, console);
  if (!flash::SendsCommandG(end)) return failure;
  const int sent = SendSentence(connection, serial::kBoxCommandG, console);
  return failure != kExitDone ? failure : sent;
}

}  // namespace cli
