// kelvane-cli: the window's work on a console, for scripted service work and terminals.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "console_platform.h"
#include "platform/clock.h"
#include "platform/console/console_loop.h"
#include "platform/console/console_messages.h"

int main(int argc, char** argv) {
  const cli::ParseResult parsed = cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  const cli::Options& options = parsed.options;
  // Checked before the command, so a faulty command line gets the error even when it also asks for
  // help.
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kelvane-cli: %s\nTry 'kelvane-cli --help'.\n", parsed.error.c_str());
    return cli::kExitUsage;
  }
  if (options.command == cli::Command::Help) {
    // fputs adds no line end, so kUsage has to bring its own; puts below adds one.
    std::fputs(cli::kUsage, stdout);
    return cli::kExitDone;
  }
  if (options.command == cli::Command::Version) {
    std::puts("kelvane-cli " KELVANE_VERSION);
    return cli::kExitDone;
  }

  platform::ConsoleLoop loop;
  // Standard input is handed over only when it is a terminal; with a pipe or a file the stream is
  // null. Without answerAfterMs the delay is 0 ms.
  platform::ConsoleAnswers answers(options.answers, options.always, platform::IsTerminal(stdin) ? stdin : nullptr,
                                   std::chrono::milliseconds(options.answerAfterMs.value_or(0)));
  platform::ConsoleMessages messages(answers, stderr);
  platform::SystemSettings settings;
  platform::SystemSerialPorts ports;
  platform::SystemThreadPriority threadPriority;
  platform::SystemClock clock;
  // The values go by position, so their order must match cli::Console. The two streams are tested
  // separately: with output sent to a file, stdout gives false while stderr can still give true.
  cli::Console console{loop,
                       messages,
                       answers,
                       settings,
                       ports,
                       threadPriority,
                       clock,
                       stdout,
                       stderr,
                       platform::IsTerminal(stdout),
                       platform::IsTerminal(stderr)};

  // What the chosen function returns becomes the exit status of the process.
  switch (options.command) {
    case cli::Command::Monitor:
      return cli::RunMonitor(options, console);
    case cli::Command::Decode:
      return cli::RunDecode(options, console);
    case cli::Command::Record:
      return cli::RunRecord(options, console);
    // Next and Set share one function, which can still tell them apart by options.command.
    case cli::Command::Next:
    case cli::Command::Set:
      return cli::RunBoxSentence(options, console);
    case cli::Command::Save:
      return cli::RunSave(options, console);
    case cli::Command::Flash:
      return cli::RunFlash(options, console);
    case cli::Command::Export:
      return cli::RunExport(options, console);
    // Help and Version have returned above, so this catches only a command without a case here.
    default:
      return cli::kExitUsage;
  }
}
