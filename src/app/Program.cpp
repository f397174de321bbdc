/*
 * Maps each export switch to a format number from 1 to 9 by its place in a table. Runs the
 * pre-window modes in a fixed order: /savelangfile before the language file is loaded,
 * /deleteregkey just after it, then an export only when the line holds at least two arguments.
 */
#include "app/Program.h"

#include <cstdio>

#include "app/Localisation.h"
#include "base/Text.h"

namespace korvane::app {

int exportFormatOfSwitch(std::u16string_view argument) {
  static constexpr std::u16string_view kSwitches[] = {u"/stext",    u"/stab",     u"/stabular",
                                                      u"/scomma",   u"/shtml",    u"/sverhtml",
                                                      u"/sxml",     u"/sjsonl",   u"/stimesketch"};
  // The bound 9 must match the table's size.
  for (int i = 0; i < 9; ++i)
    if (equalsNoCase(argument, kSwitches[i])) return i + 1;
  return 0;
}

std::optional<int> runBeforeWindow(const CommandLine& line, const ExportSetup& setup) {
  if (line.find(u"/savelangfile") >= 0) return writeLanguageTemplate() ? 0 : 1;
  loadLanguageFile();
  if (line.find(u"/deleteregkey") >= 0) return 0;
  // A line with arguments but no export switch falls through to nullopt, so the window starts.
  if (line.count() >= 2) {
    const ExportOutcome outcome = runCommandLineExport(line, setup);
    if (!outcome.usageError.empty()) {
      std::fprintf(stderr, "korvane: %s\nTry 'korvane --help'.\n", outcome.usageError.c_str());
      return 2;
    }
    // A failed export ends the run with status 1, so that scripts can tell.
    if (outcome.switchFound) return outcome.succeeded ? 0 : 1;
  }
  return std::nullopt;
}

}  // namespace korvane::app
