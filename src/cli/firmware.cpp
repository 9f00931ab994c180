// save: the firmware service's flash dump over the box's line.
#include "cli/box_line.h"
#include "cli/commands.h"
#include "cli/console_prompts.h"
#include "cli/exit_status.h"
#include "flash/flash_dump.h"

namespace cli {
namespace {

constexpr unsigned long kAddressSpace = 0x10000;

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

}  // namespace

int RunSave(const Options& options, Console& console) {
  if (!QuestionsCanBeAnswered("save", console)) return kExitUsage;
  const std::optional<LineChoice> line = ChooseLine(options, console);
  if (!line) return kExitUsage;
  serial::Connection connection;
  const int opened = OpenBoxLine(
      *line, console, [](const std::string&) {}, connection);
  if (opened != kExitDone) return opened;
  // The debugger's answers are the dump's alone, as in the window.
  const serial::ReaderThread::Pause pause = connection.reader->HoldOff();

  flash::DumpFile file(options.file);
  if (!file.IsOpen()) {
    console.messages.ShowMessage("Could not Open Flash File", "Error", platform::MessageButtons::Ok);
    return kExitFile;
  }
  ConsolePrompts prompts(console.answers, console.out, console.err, console.errTerminal, kAddressSpace);
  flash::OcdLink link(connection.device.get(), line->baudRate, prompts);
  if (flash::DumpFlashToFile(file, link, prompts)) return kExitDone;
  // Without a failure the answer was No: nothing was read.
  return prompts.FailureStatus();
}

}  // namespace cli
