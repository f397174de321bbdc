/*
 * Sends the first argument to the command of that name in commands(), passing the remaining
 * arguments. With no arguments or a help flag it prints a usage text that lists every registered
 * command.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Inspect.h"

namespace korvane::inspect {
std::vector<Command>& commands() {
  // The list is a function-local static, so it exists before the first Registration in any command
  // file pushes into it, whatever order static objects are built in.
  static std::vector<Command> all;
  return all;
}
}  // namespace korvane::inspect

namespace {
void usage(std::FILE* out) {
  std::fputs("usage: korvane-inspect COMMAND FILE [options]\n\ncommands:\n", out);
  for (const auto& command : korvane::inspect::commands()) std::fprintf(out, "  %s\n", command.usage);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    // With no command given, usage goes to stderr and the exit status is 1; an explicit --help or
    // -h prints to stdout and exits 0.
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  for (const auto& command : korvane::inspect::commands()) {
    // The first registered command whose name matches wins, and its return value becomes the exit
    // status.
    if (command.name == std::string(argv[1])) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "korvane-inspect: unknown command '%s'\n", argv[1]);
  usage(stderr);
  return 1;
}
