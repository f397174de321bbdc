// korvane for Linux: the command-line export over an offline Windows installation.
#ifndef _WIN32

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/OfflineMode.h"
#include "app/Program.h"
#include "base/Text.h"
#include "export/AnsiCodePage.h"

namespace {

using korvane::fromUtf8;

// Printed as it stands by --help. Its switch list and exit statuses describe kSwitches and the
// checks in main, so a change there needs a change here.
constexpr const char* kHelp = R"(korvane: one time-ordered list of what users did and what happened on a Windows
computer, rebuilt from the traces Windows leaves (Prefetch, registry MRU lists and
ShellBags, Recent shortcuts, Uninstall keys, crash dumps, event logs, scheduled tasks).
On Linux it reads an offline installation (a mounted volume or a triage copy) and
writes the list to a file.

usage: korvane /source DIR EXPORT FILE [options]
       korvane /sources DIR EXPORT FILE [options]

Every switch may also be written with two dashes: --source DIR, --stext FILE.

offline installation:
  /source DIR        the root of the Windows installation (the folder holding Windows\, Users\)
  /sources DIR       many installations, one subfolder of DIR per host (each holding its
                     Windows\): one timeline over all of them, with a "Host" column (the
                     computer name from each SYSTEM hive, else the folder name); a line per
                     host on a terminal
  /user NAME         the profile that plays the current user (default: the profile whose
                     NTUSER.DAT was written last)
  /user *            every profile that has an NTUSER.DAT: the machine's traces once, each
                     profile's own (Open/Save history, Recent shortcuts, the user's installed
                     software, ShellBags) in turn, with a "User" column; also /all-users or
                     --all-users (quote the star in a shell: /user '*')
  /cfg FILE          the configuration file to use (default: korvane.cfg beside the program)

export (the last one given wins; FILE "" writes to standard output):
  /stext FILE        plain text, one block per row
  /stab FILE         tab-delimited text
  /stabular FILE     tabular text with fixed column widths
  /scomma FILE       comma-delimited text
  /shtml FILE        HTML, one table row per row
  /sverhtml FILE     HTML, one small table per row
  /sxml FILE         XML
  /sjsonl FILE       JSON Lines for Timesketch and other timeline tools: one object per row,
                     UTF-8, with message, datetime (ISO 8601, UTC, "Z"), timestamp_desc (what
                     the time means: "Run time", "Key last written", "Event generated", ...),
                     action, filename, path, info, extension, and user and host when known;
                     every row, whatever the column settings
  /stimesketch FILE  the same fields as comma-delimited UTF-8 with a title line

encoding (the configuration's SaveFileEncoeding; /sjsonl and /stimesketch are always UTF-8):
  0 default          UTF-16 with a byte-order mark, but comma-delimited text in "ANSI"
  1 ANSI             "ANSI" for every format, without a byte-order mark
  2 UTF-16           UTF-16 little-endian with FF FE
  3 UTF-8            UTF-8 with EF BB BF
  On Linux "ANSI" is the locale's encoding: UTF-8 in a UTF-8 locale (and in the C locale,
  which would lose every name outside ASCII), so no file name is lost.
  /codepage N        make "ANSI" Windows code page N instead (1252, 1251, 932 ...), as the
                     Windows program writes it; characters outside it become "?"

sorting:
  /sort COLUMN       sort by a column name ("Action Time", "User", "Host") or position among
                     the shown columns (0-based); "~COLUMN" sorts descending; repeat for
                     secondary keys; a name that matches no column is an error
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

Exit status: 0 when the export was written, 1 when it failed, 2 for a bad command line
(an unknown switch, a missing value, or a value that cannot apply).
)";

// One accepted switch in its slash form. takesValue makes main skip the next argument as its
// value, whatever that argument looks like: in "/stext /source" the second word becomes the file
// name.
struct Switch {
  std::u16string_view name;
  bool takesValue;
};

// Every switch the Linux command line accepts, matched case-insensitively. An argument not listed
// here stops the run with status 2, so a switch read by offlineOptionsOf or runCommandLineExport
// must also be listed.
constexpr Switch kSwitches[] = {
    {u"/source", true},      {u"/sources", true},      {u"/user", true},         {u"/all-users", false},
    {u"/cfg", true},         {u"/codepage", true},     {u"/stext", true},        {u"/stab", true},
    {u"/stabular", true},    {u"/scomma", true},       {u"/shtml", true},        {u"/sverhtml", true},
    {u"/sxml", true},        {u"/sjsonl", true},       {u"/stimesketch", true},  {u"/sort", true},
    {u"/nosort", false},     {u"/nosaveload", false},  {u"/savelangfile", false}, {u"/deleteregkey", false},
};

// Linear search; answers null for anything not in kSwitches, values included.
const Switch* findSwitch(std::u16string_view argument) {
  for (const auto& s : kSwitches)
    if (korvane::equalsNoCase(argument, s.name)) return &s;
  return nullptr;
}

// Every command-line mistake ends here with exit status 2, the status the help text promises for a
// bad command line.
int usageError(const std::string& message) {
  std::fprintf(stderr, "korvane: %s\nTry 'korvane --help'.\n", message.c_str());
  return 2;
}

// "ANSI" of this run: Windows code page N with "/codepage N", else the locale's encoding.
// Answers a usage error, or "" when the encoding is set.
std::string chooseAnsiEncoding(const korvane::CommandLine& line) {
  const int at = line.find(u"/codepage");
  if (at < 0) {
    // Without /codepage the environment's locale picks the encoding. When setAnsiEncoding does not
    // accept its codeset, UTF-8 is used instead.
    std::setlocale(LC_CTYPE, "");
    if (!korvane::exporting::setAnsiEncoding(nl_langinfo(CODESET))) korvane::exporting::setAnsiEncoding("UTF-8");
    return {};
  }
  // main has already checked that every /codepage has a value after it, so at + 1 is inside the
  // line.
  const std::string value = korvane::toUtf8(line.arg(at + 1));
  // Only one to five decimal digits are accepted, which also keeps std::stol from throwing. For
  // example "1252" passes, while "-1", "cp1252" and "123456" go straight to the error.
  const bool digits = !value.empty() && value.size() <= 5 && value.find_first_not_of("0123456789") == std::string::npos;
  const std::string encoding = digits ? korvane::exporting::windowsCodePageEncoding(std::stol(value)) : std::string();
  // An empty name from windowsCodePageEncoding and a refused setAnsiEncoding give the same
  // message.
  if (encoding.empty() || !korvane::exporting::setAnsiEncoding(encoding))
    return "/codepage '" + value + "' is not a Windows code page this system converts to (such as 1252, 1251, 932)";
  return {};
}

// Switches that cannot apply together. Answers a usage error or "".
std::string conflictOf(const korvane::app::OfflineOptions& options, const korvane::CommandLine& line) {
  // Both fields hold the value after the last occurrence of their switch, as offlineOptionsOf
  // reads them.
  if (!options.source.empty() && !options.sources.empty())
    return "/source and /sources cannot both be given: one installation, or a folder of them";
  const bool namedUser = !options.user.empty();  // "*" is every user, not a name
  // For example "/user bob --all-users" stops here. "/user * --all-users" passes, because
  // offlineOptionsOf has already cleared the star from options.user.
  if (namedUser && line.find(u"/all-users") >= 0)
    return "/user NAME and --all-users cannot both be given";
  if (namedUser && !options.sources.empty())
    return "/user NAME cannot apply to /sources (each host has its own profiles): use /user * or leave it out";
  return {};
}

// Falls back to the bare name "korvane" when /proc/self/exe cannot be read. The result goes to
// planOfflineRun as the program path.
std::u16string ownPath() {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::u16string(u"korvane") : fromUtf8(path.string());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  // --help and --version are matched exactly and end the run at once, wherever they stand on the
  // line and whatever else is on it.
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
    // From here on every check and the export work on these UTF-16 copies.
    arguments.push_back(fromUtf8(argument));
  }

  // Check the line: known switches, each value present. "--name" is "/name".
  bool exportAsked = false, otherMode = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    auto& argument = arguments[i];
    // Rewritten in place, so the CommandLine built below sees only slash forms: "--stext" becomes
    // "/stext". Values are skipped by ++i below, so a file named "--x" after a switch keeps its
    // name.
    if (argument.rfind(u"--", 0) == 0) argument = u"/" + argument.substr(2);
    const Switch* known = findSwitch(argument);
    if (known == nullptr) {
      // A leading slash with no further slash reads as a mistyped switch, such as "/stexx".
      // Anything else, such as the path "/tmp/out", is reported as a stray value.
      if (argument.rfind(u"/", 0) == 0 && argument.find(u'/', 1) == std::u16string::npos)
        return usageError("unknown switch '" + korvane::toUtf8(argument) + "'");
      return usageError("unexpected argument '" + korvane::toUtf8(argument) + "' (a value must follow its switch)");
    }
    if (known->takesValue) {
      if (i + 1 >= arguments.size()) return usageError(korvane::toUtf8(known->name) + " needs a value");
      // Only the export switches set exportAsked; /source, /user, /sort and the other valued
      // switches are not something to do by themselves.
      if (korvane::app::exportFormatOfSwitch(argument) != 0) exportAsked = true;
      ++i;
    } else if (known->name == u"/savelangfile" || known->name == u"/deleteregkey") {
      otherMode = true;
    }
  }
  // For example "korvane /source /mnt/win" with no export switch stops here with status 2.
  if (!exportAsked && !otherMode)
    return usageError("nothing to do: give an export switch and a file, such as /stext report.txt");

  korvane::CommandLine line;
  line.assign(arguments);
  const auto options = korvane::app::offlineOptionsOf(line);
  if (const std::string conflict = conflictOf(options, line); !conflict.empty()) return usageError(conflict);
  // Runs before the export, which writes its "ANSI" text in the encoding set here.
  if (const std::string bad = chooseAnsiEncoding(line); !bad.empty()) return usageError(bad);

  korvane::actions::CollectionPlan plan;
  korvane::app::ExportSetup setup;
  // Here a /sort value that matches no column is a usage error rather than column 0.
  setup.rejectUnknownSortColumns = true;
  // With /savelangfile or /deleteregkey present no plan is made, because runBeforeWindow ends the
  // run before any export.
  if (exportAsked && !otherMode) {
    // /source is required only here, so /savelangfile alone needs no installation.
    if (options.source.empty() && options.sources.empty())
      return usageError("/source DIR is needed: the root of the Windows installation to read (or /sources DIR)");
    // One line per host on a terminal, above the loading progress.
    korvane::app::HostAnnouncement announce;
    // The announcement stays empty when standard error is not a terminal, so redirected output
    // carries no terminal control sequences.
    if (isatty(fileno(stderr)) != 0)
      announce = [](int number, int count, std::u16string_view host) {
        // The carriage return and the erase-line sequence clear the terminal line, where loading
        // progress may stand, before the host line is printed.
        std::fprintf(stderr, "\r\x1b[Kkorvane: host %d of %d: %s\n", number, count, korvane::toUtf8(host).c_str());
      };
    std::string error;
    std::vector<std::string> notices;
    // An installation that cannot be opened is a failed run with status 1, not a usage error.
    if (!korvane::app::planOfflineRun(options, ownPath(), plan, error, announce, &notices)) {
      std::fprintf(stderr, "korvane: %s\n", error.c_str());
      return 1;
    }
    // Notices are printed only after a successful plan, one line each on standard error.
    for (const auto& notice : notices) std::fprintf(stderr, "korvane: %s\n", notice.c_str());
    // Attached even for one installation with one profile; there its single pass only names the
    // host.
    setup.plan = &plan;
  }
  // runBeforeWindow answers nothing when no mode ended the run. Linux has no window, so that case
  // exits with 0.
  const auto exitCode = korvane::app::runBeforeWindow(line, setup);
  return exitCode ? *exitCode : 0;
}

#endif
