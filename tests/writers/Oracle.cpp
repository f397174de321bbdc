/*
 * Runs external programs through the shell and captures their combined standard output and
 * standard error together with the exit status. toolAvailable and pythonModuleAvailable ask the
 * shell once per name and remember the answer in function-local maps for the rest of the process.
 * runTool and runPython build a command line with every part single-quoted, and runPython first
 * writes the script into a temporary folder. Under Windows every run reports exit code -1, so
 * every availability check is false there and the oracle tests skip.
 */
#include "Oracle.h"

#include <array>
#include <cstdio>
#include <map>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "testlib/TestFiles.h"

namespace korvane::testing {
namespace {

// Single-quotes for a POSIX shell; each embedded quote closes the string, adds an escaped quote
// and reopens it, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

ToolOutput runShell(const std::string& command) {
  ToolOutput output;
#if defined(_WIN32)
  // The peer tools are Linux programs; under Windows every tool counts as missing.
  (void)command;
  output.exitCode = -1;
  return output;
#else
  // 2>&1 folds standard error into the pipe, so tool diagnostics land in ToolOutput::text.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    output.exitCode = -1;
    return output;
  }
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.text.append(buffer.data(), got);
  const int status = pclose(pipe);
  // A program ended by a signal, or a pclose failure, is reported as -1 like a missing tool.
  output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
#endif
}

}  // namespace

bool toolAvailable(const std::string& program) {
  // The cache makes repeated checks across many parameterized tests cost one shell run per name.
  static std::map<std::string, bool> known;
  const auto found = known.find(program);
  if (found != known.end()) return found->second;
  // command -v succeeds for a name found in PATH or for an executable absolute path; its output is
  // discarded and only the exit code is used.
  const bool available = runShell("command -v " + quoted(program) + " >/dev/null").exitCode == 0;
  known[program] = available;
  return available;
}

bool pythonModuleAvailable(const std::string& module) {
  static std::map<std::string, bool> known;
  const auto found = known.find(module);
  if (found != known.end()) return found->second;
  // Checks the interpreter first, so a missing /usr/bin/python3 caches false without trying the
  // import.
  const bool available = toolAvailable("/usr/bin/python3") &&
                         runShell("/usr/bin/python3 -c " + quoted("import " + module)).exitCode == 0;
  known[module] = available;
  return available;
}

ToolOutput runTool(const std::string& program, const std::vector<std::string>& arguments) {
  std::string command = quoted(program);
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  return runShell(command);
}

ToolOutput runPython(const std::string& script, const std::filesystem::path& file) {
  TempFolder folder;
  // The script lives in its own temporary folder, separate from the file under test, and that
  // folder exists until runPython returns.
  const std::filesystem::path scriptPath = folder.write("oracle.py", script);
  return runShell("/usr/bin/python3 " + quoted(scriptPath.string()) + " " + quoted(file.string()));
}

}  // namespace korvane::testing
