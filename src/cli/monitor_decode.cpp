// monitor and decode: the window's screen after each block, from the line or from a
// recorded stream.
#include <array>
#include <fstream>
#include <iostream>
#include <limits>

#include "cli/box_line.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/screen.h"
#include "serial/box_commands.h"
#include "serial/reader_thread.h"

namespace cli {
namespace {

// The --json option wins over the terminal check. Text is redrawn in place only if the caller asks
// for it and the output is a terminal, so a pipe or a file gets whole screens without cursor
// codes.
ScreenPrinter::Style PrintStyle(const Options& options, const Console& console, bool inPlace) {
  if (options.json) return ScreenPrinter::Style::Json;
  return inPlace && console.outTerminal ? ScreenPrinter::Style::TextInPlace : ScreenPrinter::Style::Text;
}

}  // namespace

int RunMonitor(const Options& options, Console& console) {
  const std::optional<LineChoice> line = ChooseLine(options, console);
  if (!line) return kExitUsage;
  Screen screen = StartScreen(options.page, console.messages);
  ScreenPrinter printer(console.out, PrintStyle(options, console, true));
  // Without --blocks the limit is the largest long, so one comparison serves both cases.
  const long wanted = options.blocks.value_or(std::numeric_limits<long>::max());
  SentenceCheck sentences(console);
  serial::Connection connection;
  const int opened = OpenBoxLine(
      *line, console,
      [&](const std::string& block) {
        // Blocks can still arrive between the last wanted one and the end of the run; dropping
        // them here keeps --blocks 3 at exactly 3 printed screens.
        if (screen.blocks >= wanted) return;
        screen.Take(block);
        printer.Print(screen);
        sentences.Take(block);
      },
      connection);
  if (opened != kExitDone) return opened;
  // The time_point::max() sets no deadline; the lambda ends the run once the block count is
  // reached.
  const Ending ending = RunLine(
      console, connection, screen.blocks, [&] { return screen.blocks >= wanted; },
      platform::ConsoleLoop::Clock::time_point::max());
  return sentences.Report(ending);
}

int RunDecode(const Options& options, Console& console) {
  std::ifstream file;
  const bool fromInput = options.file.empty() || options.file == "-";
  if (!fromInput) {
    file.open(options.file, std::ios::binary);
    if (!file) {
      std::fprintf(console.err, "Error: Could not open %s\n", options.file.c_str());
      return kExitFile;
    }
  }
  std::istream& input = fromInput ? std::cin : file;
  Screen screen = StartScreen(options.page, console.messages);
  ScreenPrinter printer(console.out, PrintStyle(options, console, false));
  const long wanted = options.blocks.value_or(std::numeric_limits<long>::max());
  // The line gives its bytes in blocks of this size; the rest of a stream never shows.
  std::array<std::uint8_t, serial::kBlockSize> block{};
  while (screen.blocks < wanted && !console.loop.Interrupted()) {
    input.read(reinterpret_cast<char*>(block.data()), block.size());
    // A short read puts the stream in its fail state, so the byte count decides whether the block
    // is whole. A count of 0, as when the stream ends on a block boundary, gives no message.
    const auto got = static_cast<std::size_t>(input.gcount());
    if (got < block.size()) {
      if (got > 0) std::fprintf(console.err, "The last %zu bytes make no whole block and show nothing\n", got);
      break;
    }
    screen.Take(serial::BlockText(block.data(), block.size()));
    printer.Print(screen);
  }
  // A plain end of file sets eof and fail but not bad, and counts as done. A read broken off by an
  // interrupt is not reported as a file error.
  if (input.bad() && !console.loop.Interrupted()) {
    std::fprintf(console.err, "Error: Error Reading from file\n");
    return kExitFile;
  }
  return kExitDone;
}

int RunBoxSentence(const Options& options, Console& console) {
  const std::optional<LineChoice> line = ChooseLine(options, console);
  if (!line) return kExitUsage;
  serial::Connection connection;
  const int opened = OpenBoxLine(
      *line, console, [](const std::string&) {}, connection);
  if (opened != kExitDone) return opened;
  // Any command but Next sends kBoxSetDisplay, so this must be called for Next and Set alone.
  const int sent = SendSentence(
      connection, options.command == Command::Next ? serial::kBoxNextPage : serial::kBoxSetDisplay, console);
  // The sentence leaves before the line closes.
  connection.device->WaitForOutput(0, platform::SerialDevice::Clock::now() + std::chrono::seconds(1));
  return sent;
}

}  // namespace cli
