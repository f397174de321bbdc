#pragma once
// The commands of korvane-inspect. Each reads one file and prints JSON Lines to standard
// output; bad input gives one line on standard error and exit status 1.

#include <functional>
#include <string>
#include <vector>

namespace korvane::inspect {

struct Command {
  const char* name;
  const char* usage;  // e.g. "regf HIVE [--no-logs]"
  std::function<int(const std::vector<std::string>& args)> run;
};

// Each command file registers itself with a static KORVANE_INSPECT_COMMAND.
std::vector<Command>& commands();
struct Registration {
  explicit Registration(Command command) { commands().push_back(std::move(command)); }
};

}  // namespace korvane::inspect
