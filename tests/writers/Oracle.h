#pragma once
// Runs the peer tools that serve as oracles for the writers (the libyal command-line tools and
// their Python bindings under Debian's /usr/bin/python3) over a file and returns what they print.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane::testing {

struct ToolOutput {
  int exitCode = 0;
  std::string text;  // standard output and standard error
};

// True when `program` (a name looked up in PATH, or an absolute path) can be run.
bool toolAvailable(const std::string& program);
// True when /usr/bin/python3 can import `module`.
bool pythonModuleAvailable(const std::string& module);

// Runs `program` with the arguments (each quoted for the shell).
ToolOutput runTool(const std::string& program, const std::vector<std::string>& arguments);
// Runs a Python script with /usr/bin/python3; `sys.argv[1]` is `file`.
ToolOutput runPython(const std::string& script, const std::filesystem::path& file);

#define KORVANE_REQUIRE_TOOL(program) \
  do {                                \
    if (!::korvane::testing::toolAvailable(program)) GTEST_SKIP() << program << " is not installed (Debian's libyal tools)"; \
  } while (0)
#define KORVANE_REQUIRE_PYTHON_MODULE(module) \
  do {                                        \
    if (!::korvane::testing::pythonModuleAvailable(module)) GTEST_SKIP() << "/usr/bin/python3 cannot import " << module; \
  } while (0)

}  // namespace korvane::testing
