#pragma once
// What both programs do before (or instead of) the window: the language template, the language
// file, "/deleteregkey", and the command-line export.

#include <optional>
#include <string>

#include "base/Containers.h"

namespace korvane::actions {
struct CollectionPlan;
}

namespace korvane::app {

inline constexpr const char* kVersion = "0.1.0";

// The export switches and the format number each selects (0: not an export switch): the seven
// formats, then "/sjsonl" (JSON Lines) and "/stimesketch" (timeline CSV) for timeline tools.
int exportFormatOfSwitch(std::u16string_view argument);

// What the Linux program adds to an export.
struct ExportSetup {
  // Several profiles or installations read into one list (null: the current platform once).
  const actions::CollectionPlan* plan = nullptr;
  // A "/sort" value that names no column is an error of the command line, not column 0.
  bool rejectUnknownSortColumns = false;
};

struct ExportOutcome {
  bool switchFound = false;  // an export switch followed by a file name was on the line
  bool succeeded = false;    // the file was written completely
  std::string usageError;    // the command line cannot apply (nothing was written)
};

// Collects every source and writes the export the command line asks for.
ExportOutcome runCommandLineExport(const CommandLine& line, const ExportSetup& setup = {});

// The modes before the window, in the program's order. Answers the exit code when the run is
// over (2 after a usage error, told on standard error), or nothing when the interactive mode
// should start.
std::optional<int> runBeforeWindow(const CommandLine& line, const ExportSetup& setup = {});

}  // namespace korvane::app
