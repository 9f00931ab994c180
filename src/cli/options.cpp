/*
 * Turns the words of the command line into an Options value, or into a message for the first thing
 * found wrong. ParseOptions looks for --help and --version, finds the command in kCommands, then
 * matches each further word against the table of OptionSpecs, whose setters check a value and
 * store it. Rules that depend on the whole line, such as a required file name or a single export
 * format, are checked after the last word. ParsePage and PageName translate between a page's
 * number and its menu name through the same list, res::kPageChoices.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <span>

#include "resources.h"

namespace cli {

// The extern declaration in options.h gives this const array external linkage; without it the
// array would be private to this file. The text is written by hand, so a change to kCommands,
// OptionSpecs or a limit in a setter has to be repeated here.
const char kUsage[] =
    "usage: kelvane-cli COMMAND [OPTIONS]\n"
    "The Vantrelo marine instrument box from a terminal or a script.\n"
    "\n"
    "Commands:\n"
    "  monitor              connect and show the 9 x 11 screen after each block\n"
    "  decode [FILE|-]      the same screens from a recorded stream (standard input: -)\n"
    "  record FILE.txt      write the capture log until Ctrl+C, --records or --for\n"
    "  next                 move the box to its next display page ($PQRVC,N)\n"
    "  set                  set the box's current display ($PQRVC,S)\n"
    "  save FILE.hex        read the box's flash into FILE.hex\n"
    "  flash FILE           load the image FILE into the box's flash (a table, loader hex\n"
    "                       or debugger image, such as a dump of save)\n"
    "  export LOG.txt       a capture log's readings as --csv, --gpx (the positions as a\n"
    "                       GPX 1.1 track) or --json (one object a record); a summary of\n"
    "                       records, time span, readings and skipped lines on stderr\n"
    "\n"
    "Options:\n"
    "  --port PORT          COM1 to COM11 (mapped as the settings' [Ports]) or a device path;\n"
    "                       default: the settings' port\n"
    "  --baud N             bit/s; default: the settings' rate\n"
    "  --page PAGE          monitor, decode: 1 to 5, or IIXDR0_8, IIXDR9_15, MTW_DBT, VLW_VHW,\n"
    "                       GPGLL (default 1)\n"
    "  --blocks N           monitor, decode: stop after N blocks\n"
    "  --json               monitor, decode: one JSON object per block (block, page, status,\n"
    "                       rows, capture); export: one JSON object per record\n"
    "  --csv, --gpx         export: CSV, one column per reading; a GPX 1.1 track\n"
    "  -o, --output FILE    export: write FILE (whole or not at all); default: stdout\n"
    "  --interval SECONDS   record: seconds between records; default: the settings'\n"
    "  --records N          record: stop after N records\n"
    "  --for SECONDS        record: stop after SECONDS\n"
    "  --yes, --no          save, flash: the answer to every question\n"
    "  --answers LIST       save, flash: the answers in order, e.g. yes,no,yes; --yes or\n"
    "                       --no answers those after them. Without answers the questions\n"
    "                       are asked on the terminal; with no terminal the command refuses.\n"
    "  --answer-after MS    save, flash: give each of those answers MS ms after its\n"
    "                       question, as a person would (kelvane-boxsim needs it: it cannot\n"
    "                       see the break the debugger link holds while it asks)\n"
    "  --force              save: replace FILE.hex if it exists (it is replaced only by a\n"
    "                       whole dump that the chip's CRC confirms)\n"
    "  --help               print this usage and exit\n"
    "  --version            print the version and exit\n"
    "\n"
    "The settings are read, never written, from $XDG_CONFIG_HOME/Brasolt Marine/Kelvane.conf\n"
    "(~/.config by default). A box that sends no block for 10 s is a failure. Ctrl+C ends\n"
    "monitor and record cleanly. save and flash print the CRC verdict, and their progress\n"
    "as a bar on a terminal (percent, address, rate, time left), plain lines otherwise.\n"
    "save writes beside FILE.hex and keeps the dump only when it is whole: as FILE.hex when\n"
    "the chip's CRC confirms it, as FILE.hex.bad when not. Ctrl+C (SIGTERM, SIGHUP) stops\n"
    "save at once, and flash before its first record; once records are sent flash goes on\n"
    "to its end, and a second Ctrl+C stops it between records.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  2  usage error (also a question that nobody can answer)\n"
    "  3  the port cannot be opened (missing, in use, no permission)\n"
    "  4  the box or the cable failed, the chip's CRC does not confirm a dump or a load, or\n"
    "     monitor and record saw no known sentence (the line's rate is wrong)\n"
    "  5  a file cannot be read or written (also save onto an existing file without --force)\n"
    "  128+N  stopped by signal N (130 for Ctrl+C)\n";

namespace {

// One row of the command table. ParseOptions reads the two flags to decide whether a bare word is
// accepted and whether its absence is an error.
struct CommandWord {
  const char* word;
  Command command;
  bool takesFile;     // the word is followed by a file
  bool fileOptional;  // ... which may be left out
};

// Help and Version have no row: they come from --help and --version, not from a command word. Any
// other new Command needs one, or its word is unknown.
constexpr CommandWord kCommands[] = {
    {"monitor", Command::Monitor, false, false}, {"decode", Command::Decode, true, true},
    {"record", Command::Record, true, false},    {"next", Command::Next, false, false},
    {"set", Command::Set, false, false},         {"save", Command::Save, true, false},
    {"flash", Command::Flash, true, false},      {"export", Command::Export, true, false},
};

// Reads a whole decimal number no smaller than `least`. from_chars skips no blanks and takes no
// plus sign, and it reports a number too large for the type as an error instead of wrapping.
template <typename Number>
std::optional<Number> ParseNumber(const std::string& text, Number least) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The comparison of stop with end refuses trailing text: "10s" stops at the "s" and gives
  // nothing, although 10 was read.
  if (text.empty() || error != std::errc() || stop != end || value < least) return std::nullopt;
  return value;
}

// Splits a comma-separated list into answers, true for yes. Words must match exactly, in lower
// case and without blanks; one bad word discards the whole list.
std::optional<std::deque<bool>> ParseAnswers(const std::string& text) {
  std::deque<bool> answers;
  std::size_t begin = 0;
  // With <= the loop also sees the empty word after a trailing comma and refuses it: in "yes,"
  // begin becomes 4, equal to the size. For "yes,no" begin goes 0, 4, 7 and the loop ends past the
  // size of 6. An empty list is refused the same way.
  while (begin <= text.size()) {
    const std::size_t comma = std::min(text.find(',', begin), text.size());
    const std::string word = text.substr(begin, comma - begin);
    if (word == "yes" || word == "y" || word == "ok") {
      answers.push_back(true);
    } else if (word == "no" || word == "n" || word == "cancel") {
      answers.push_back(false);
    } else {
      return std::nullopt;
    }
    begin = comma + 1;
  }
  return answers;
}

using Setter = std::function<bool(Options&, const std::string& value)>;

// One row of the option table. The name includes its dashes. A setter returns false for a bad
// value, and ParseOptions then builds its message from valueHelp, which can stay empty for options
// that take no value because their setters return true.
struct OptionSpec {
  const char* name;
  bool takesValue;
  std::vector<Command> commands;  // goes with these (an initializer_list here would dangle)
  const char* valueHelp;          // what a good value is, for the message
  Setter set;
};

const std::vector<Command> kPortCommands = {Command::Monitor, Command::Record, Command::Next,
                                            Command::Set,     Command::Save,   Command::Flash};
// The commands that ask the firmware service's questions.
const std::vector<Command> kQuestionCommands = {Command::Save, Command::Flash};

// Makes a setter for one numeric member of Options. The member pointer and the limit are captured
// by value, since the setter outlives this call inside the table.
template <typename Number>
Setter SetNumber(std::optional<Number> Options::*member, Number least) {
  return [member, least](Options& options, const std::string& value) {
    // A bad value leaves the member empty, but the false result ends the parse. When the option is
    // given twice, the later value replaces the earlier one.
    options.*member = ParseNumber<Number>(value, least);
    return (options.*member).has_value();
  };
}

// Counts each format option as well as storing it, so that ParseOptions can refuse two of them;
// the stored format alone would show just the last. Giving --csv twice counts as 2 and is refused
// too.
bool SetExportFormat(Options& options, ExportFormat format) {
  options.exportFormat = format;
  ++options.exportFormats;
  return true;
}

const std::vector<OptionSpec>& OptionSpecs() {
  // Built once, on the first call, from copies of kPortCommands and kQuestionCommands. Those are
  // set up during start-up, so this must not be called from another file's static initialiser.
  static const std::vector<OptionSpec> table = {
      {"--port", true, kPortCommands, "COM1 to COM11 or a device path",
       [](Options& o, const std::string& v) {
         o.port = v;
         return !v.empty();
       }},
      {"--baud", true, kPortCommands, "a rate in bit/s", SetNumber<std::int32_t>(&Options::baud, 1)},
      {"--page",
       true,
       {Command::Monitor, Command::Decode},
       "1 to 5 or a page's name",
       [](Options& o, const std::string& v) {
         const std::optional<int> page = ParsePage(v);
         // The 0 for an unknown page is never used as a choice: the setter returns false and the
         // parse fails.
         o.page = page.value_or(0);
         return page.has_value();
       }},
      {"--blocks",
       true,
       {Command::Monitor, Command::Decode},
       "a number of blocks from 1",
       SetNumber<long>(&Options::blocks, 1)},
      {"--json",
       false,
       {Command::Monitor, Command::Decode, Command::Export},
       "",
       [](Options& o, const std::string&) {
         // The flag serves monitor and decode, the format serves export. The count raised here
         // does no harm to the first two, as it is checked for export alone.
         o.json = true;
         return SetExportFormat(o, ExportFormat::Json);
       }},
      {"--csv",
       false,
       {Command::Export},
       "",
       [](Options& o, const std::string&) { return SetExportFormat(o, ExportFormat::Csv); }},
      {"--gpx",
       false,
       {Command::Export},
       "",
       [](Options& o, const std::string&) { return SetExportFormat(o, ExportFormat::Gpx); }},
      {"--output",
       true,
       {Command::Export},
       "a file name",
       [](Options& o, const std::string& v) {
         o.output = v;
         return !v.empty();
       }},
      {"--interval", true, {Command::Record}, "whole seconds from 0", SetNumber<std::int32_t>(&Options::interval, 0)},
      {"--records", true, {Command::Record}, "a number of records from 1", SetNumber<long>(&Options::records, 1)},
      {"--for", true, {Command::Record}, "whole seconds from 1", SetNumber<long>(&Options::seconds, 1)},
      {"--yes", false, kQuestionCommands, "",
       [](Options& o, const std::string&) {
         // --yes and --no share one member, so the later of the two on the line holds.
         o.always = true;
         return true;
       }},
      {"--no", false, kQuestionCommands, "",
       [](Options& o, const std::string&) {
         o.always = false;
         return true;
       }},
      {"--answer-after", true, kQuestionCommands, "whole milliseconds from 0",
       SetNumber<long>(&Options::answerAfterMs, 0)},
      {"--force",
       false,
       {Command::Save},
       "",
       [](Options& o, const std::string&) {
         o.force = true;
         return true;
       }},
      {"--answers", true, kQuestionCommands, "yes and no, comma-separated",
       [](Options& o, const std::string& v) {
         const std::optional<std::deque<bool>> answers = ParseAnswers(v);
         // Repeated lists add up in order: --answers yes --answers no,yes gives yes, no, yes.
         if (answers) o.answers.insert(o.answers.end(), answers->begin(), answers->end());
         return answers.has_value();
       }},
  };
  return table;
}

// The reverse of the command lookup, for messages. A command without a row in kCommands gives an
// empty string.
const char* CommandName(Command command) {
  for (const CommandWord& word : kCommands) {
    if (word.command == command) return word.word;
  }
  return "";
}

}  // namespace

std::optional<int> ParsePage(const std::string& text) {
  // Pages count from 1 on the command line and from 0 inside, so "3" gives 2. A number above 5 is
  // not refused here but falls through to the names.
  if (const std::optional<int> number = ParseNumber<int>(text, 1); number && *number <= 5) return *number - 1;
  for (const res::SettingChoice& choice : res::kPageChoices) {
    // Names match in any letter case. Their values are returned as they are, without the shift by
    // one that numbers get.
    if (strcasecmp(text.c_str(), choice.text) == 0) return choice.value;
  }
  return std::nullopt;
}

const char* PageName(int page) {
  for (const res::SettingChoice& choice : res::kPageChoices) {
    if (choice.value == page) return choice.text;
  }
  return "";
}

ParseResult ParseOptions(const std::vector<std::string>& arguments) {
  ParseResult result;
  Options& options = result.options;
  // Returns a copy of the result with the message set. The options stored before the failure stay
  // in it, so a caller has to look at `error` first.
  const auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };
  // This pass comes before any check, so --help works on a line that is otherwise wrong, even
  // where it stands as another option's value. The first of --help and --version wins. For --help
  // nothing is set, because Command::Help is the default.
  for (const std::string& argument : arguments) {
    if (argument == "--help") return result;
    if (argument == "--version") {
      options.command = Command::Version;
      return result;
    }
  }
  if (arguments.empty()) return fail("no command given");

  const std::string& word = arguments[0];
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&word](const CommandWord& c) { return word == c.word; });
  if (command == std::end(kCommands)) return fail("unknown command '" + word + "'");
  options.command = command->command;

  bool haveFile = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // Only the separate word -o is an alias; -oFILE is not split. Both branches yield a temporary
    // string, which the reference keeps alive for the whole pass of the loop.
    const std::string& argument = arguments[i] == "-o" ? std::string("--output") : arguments[i];
    // Anything that does not begin with two dashes is a file name, including the "-" that means
    // standard input for decode.
    if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (!command->takesFile || haveFile) return fail("unexpected argument '" + argument + "'");
      options.file = argument;
      haveFile = true;
      continue;
    }
    // The split is at the first "=", so a value may contain further ones. Without "=" the position
    // is npos and substr returns the whole word.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const auto found = std::find_if(OptionSpecs().begin(), OptionSpecs().end(),
                                    [&name](const OptionSpec& s) { return name == s.name; });
    if (found == OptionSpecs().end()) return fail("unknown option '" + name + "'");
    // Checked before the value is read, so an option of another command is reported as such and
    // not as a missing or bad value.
    if (std::find(found->commands.begin(), found->commands.end(), options.command) == found->commands.end()) {
      return fail(name + " does not go with " + CommandName(options.command));
    }
    std::string value;
    if (found->takesValue) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next word is taken whatever it looks like, so "--output --csv" names a file "--csv"
        // and selects no format. Advancing i keeps the loop from reading the value again as an
        // argument.
        value = arguments[++i];
      } else {
        return fail(name + " needs a value: " + found->valueHelp);
      }
    } else if (equals != std::string::npos) {
      return fail(name + " takes no value");
    }
    if (!found->set(options, value)) {
      // For --blocks 0 this reads "--blocks 0: expected a number of blocks from 1".
      return fail(std::string(name).append(" ").append(value).append(": expected ").append(found->valueHelp));
    }
  }
  if (command->takesFile && !command->fileOptional && !haveFile) {
    return fail(std::string(command->word) + " needs a file name");
  }
  // The suffix may stand anywhere in the name, so "log.txt.old" passes; the match is
  // case-sensitive.
  if (options.command == Command::Record && options.file.find(".txt") == std::string::npos) {
    return fail("the capture log's name must contain .txt");
  }
  // One test covers both no format and more than one.
  if (options.command == Command::Export && options.exportFormats != 1) {
    return fail("export needs one of --csv, --gpx and --json");
  }
  if (options.command == Command::Save && options.file.find(".hex") == std::string::npos) {
    return fail("the flash dump's name must contain .hex");
  }
  return result;
}

}  // namespace cli
