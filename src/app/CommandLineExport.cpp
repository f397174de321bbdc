#include <cstdio>

#include "app/Program.h"

namespace korvane::app {

ExportOutcome runCommandLineExport(const CommandLine& line) {
  ExportOutcome outcome;
  for (int i = 0; i + 1 < line.count(); ++i)
    if (exportFormatOfSwitch(line.arg(i)) != 0) outcome.switchFound = true;
  if (outcome.switchFound) std::fputs("korvane: the action list is not built into this version yet\n", stderr);
  return outcome;
}

}  // namespace korvane::app
