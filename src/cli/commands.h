// kelvane-cli's commands; each returns the exit status.
#pragma once

#include "cli/console.h"
#include "cli/options.h"

namespace cli {

int RunMonitor(const Options& options, Console& console);
int RunDecode(const Options& options, Console& console);
int RunRecord(const Options& options, Console& console);
// next and set: the box's N and S sentences.
int RunBoxSentence(const Options& options, Console& console);
// save: the box's flash into a debugger image.
int RunSave(const Options& options, Console& console);
// flash: an image file loaded into the box's flash.
int RunFlash(const Options& options, Console& console);
// export: a capture log as CSV, GPX or JSON, with a summary on the error stream.
int RunExport(const Options& options, Console& console);

}  // namespace cli
