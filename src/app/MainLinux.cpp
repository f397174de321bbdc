// korvane for Linux: the command-line export over an offline Windows installation.
#ifndef _WIN32

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/OfflineMode.h"
#include "app/Program.h"
#include "support/Text.h"

namespace {

using korvane::fromUtf8;

constexpr const char* kHelp = R"(korvane: one time-ordered list of what users did and what happened on a Windows
computer, rebuilt from the traces Windows leaves (Prefetch, registry MRU lists and
ShellBags, Recent shortcuts, Uninstall keys, crash dumps, event logs, scheduled tasks).
On Linux it reads an offline installation (a mounted volume or a triage copy) and
writes the list to a file.

usage: korvane /source DIR EXPORT FILE [options]

Every switch may also be written with two dashes: --source DIR, --stext FILE.

offline installation:
  /source DIR        the root of the Windows installation (the folder holding Windows\, Users\)
  /user NAME         the profile that plays the current user (default: the profile whose
                     NTUSER.DAT was written last)
  /cfg FILE          the configuration file to use (default: korvane.cfg beside the program)

export (the last one given wins; FILE "" writes to standard output):
  /stext FILE        plain text, one block per row
  /stab FILE         tab-delimited text
  /stabular FILE     tabular text with fixed column widths
  /scomma FILE       comma-delimited text
  /shtml FILE        HTML, one table row per row
  /sverhtml FILE     HTML, one small table per row
  /sxml FILE         XML

sorting:
  /sort COLUMN       sort by a column name ("Action Time") or position (0-based); "~COLUMN"
                     sorts descending; repeat for secondary keys
  /nosort            keep the order in which the sources were read

other:
  /nosaveload        do not load or save the configuration file (interactive mode)
  /savelangfile      write the language-file template (korvane_lng.ini) and exit
  /deleteregkey      exit at once (kept for compatibility)
  --help, -h         this text
  --version          the program's version

Times are written in the imaged system's own time zone (its SYSTEM hive), whatever this
machine's zone, or in GMT when the configuration says ShowTimeInGMT=1; without a SYSTEM hive
they are in UTC. Missing hives, and what is skipped or guessed for want of them, are said on
standard error.

Exit status: 0 when the export was written, 1 when it failed, 2 for a bad command line.
)";

struct Switch {
  std::u16string_view name;
  bool takesValue;
};

constexpr Switch kSwitches[] = {
    {u"/source", true}, {u"/user", true},      {u"/cfg", true},        {u"/stext", true},
    {u"/stab", true},   {u"/stabular", true},  {u"/scomma", true},     {u"/shtml", true},
    {u"/sverhtml", true}, {u"/sxml", true},    {u"/sort", true},       {u"/nosort", false},
    {u"/nosaveload", false}, {u"/savelangfile", false}, {u"/deleteregkey", false},
};

const Switch* findSwitch(std::u16string_view argument) {
  for (const auto& s : kSwitches)
    if (korvane::equalsNoCase(argument, s.name)) return &s;
  return nullptr;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "korvane: %s\nTry 'korvane --help'.\n", message.c_str());
  return 2;
}

std::u16string ownPath() {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::u16string(u"korvane") : fromUtf8(path.string());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("korvane %s\n", korvane::app::kVersion);
      return 0;
    }
    arguments.push_back(fromUtf8(argument));
  }

  // Check the line: known switches, each value present. "--name" is "/name".
  bool exportAsked = false, otherMode = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    auto& argument = arguments[i];
    if (argument.rfind(u"--", 0) == 0) argument = u"/" + argument.substr(2);
    const Switch* known = findSwitch(argument);
    if (known == nullptr) {
      if (argument.rfind(u"/", 0) == 0 && argument.find(u'/', 1) == std::u16string::npos)
        return usageError("unknown switch '" + korvane::toUtf8(argument) + "'");
      return usageError("unexpected argument '" + korvane::toUtf8(argument) + "' (a value must follow its switch)");
    }
    if (known->takesValue) {
      if (i + 1 >= arguments.size()) return usageError(korvane::toUtf8(known->name) + " needs a value");
      if (korvane::app::exportFormatOfSwitch(argument) != 0) exportAsked = true;
      ++i;
    } else if (known->name == u"/savelangfile" || known->name == u"/deleteregkey") {
      otherMode = true;
    }
  }
  if (!exportAsked && !otherMode)
    return usageError("nothing to do: give an export switch and a file, such as /stext report.txt");

  korvane::CommandLine line;
  line.assign(arguments);
  const auto options = korvane::app::offlineOptionsOf(line);
  if (exportAsked && !otherMode) {
    if (options.source.empty())
      return usageError("/source DIR is needed: the root of the Windows installation to read");
    std::string error;
    std::vector<std::string> notices;
    if (!korvane::app::installImagePlatform(options, ownPath(), error, &notices)) {
      std::fprintf(stderr, "korvane: %s\n", error.c_str());
      return 1;
    }
    for (const auto& notice : notices) std::fprintf(stderr, "korvane: %s\n", notice.c_str());
  }
  const auto exitCode = korvane::app::runBeforeWindow(line);
  return exitCode ? *exitCode : 0;
}

#endif
