#pragma once
// What both programs do before (or instead of) the window: the language template, the language
// file, "/deleteregkey", and the command-line export.

#include <optional>
#include <string>

#include "support/Containers.h"

namespace korvane::app {

inline constexpr const char* kVersion = "0.1.0";

// The export switches and the format number each selects (0: not an export switch).
int exportFormatOfSwitch(std::u16string_view argument);

struct ExportOutcome {
  bool switchFound = false;  // an export switch followed by a file name was on the line
  bool succeeded = false;    // the file was written completely
};

// Collects every source and writes the export the command line asks for.
ExportOutcome runCommandLineExport(const CommandLine& line);

// The modes before the window, in the program's order. Answers the exit code when the run is
// over, or nothing when the interactive mode should start.
std::optional<int> runBeforeWindow(const CommandLine& line);

}  // namespace korvane::app
