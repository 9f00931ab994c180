// kelvane-cli's command line: one command word, its argument and its options.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Command { Help, Version, Monitor, Decode, Record, Next, Set, Save, Flash, Export };

enum class ExportFormat { Csv, Gpx, Json };

struct Options {
  Command command = Command::Help;
  std::string file;                  // decode (empty or "-": standard input), record, save, flash, export
  std::optional<std::string> port;   // COMn or a device path; else the settings' port
  std::optional<std::int32_t> baud;  // else the settings' rate
  int page = 0;                      // 0 to 4
  std::optional<long> blocks;        // monitor, decode: stop after this many blocks
  bool json = false;
  std::optional<std::int32_t> interval;      // record: seconds between records; else the settings'
  std::optional<long> records;               // record: stop after this many
  std::optional<long> seconds;               // record: stop after this long
  std::deque<bool> answers;                  // save, flash: the answers to the questions in order
  std::optional<bool> always;                // --yes / --no: the answer to every other question
  std::optional<long> answerAfterMs;         // save, flash: the pause before each of those answers
  bool force = false;                        // save: an existing file may be replaced
  std::optional<ExportFormat> exportFormat;  // export: --csv, --gpx or --json
  int exportFormats = 0;                     // export: how many of those were given
  std::optional<std::string> output;         // export: -o FILE; else standard output
};

// The options of `arguments` (argv without the program's name), or a message that says
// what is wrong.
struct ParseResult {
  Options options;
  std::string error;
};
ParseResult ParseOptions(const std::vector<std::string>& arguments);

// The page named by `text`: 1 to 5 or a page's menu name (IIXDR0_8, ...), as 0 to 4.
std::optional<int> ParsePage(const std::string& text);
// The name of page 0 to 4 as the Settings menu shows it.
const char* PageName(int page);

extern const char kUsage[];

}  // namespace cli
