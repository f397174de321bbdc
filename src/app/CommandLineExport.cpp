// The command-line export: collect every source exactly as a Refresh would into a table of
// actions, sort it, and write one of the seven formats to a file or to standard output, without
// a window.

#include <cstdio>
#include <new>
#include <string>

#include "actions/ActionTable.h"
#include "app/OfflineMode.h"
#include "app/Program.h"
#include "base/Text.h"
#include "config/Configuration.h"
#include "platform/image/HostPaths.h"
#include "platform/image/UnreadableFiles.h"
#include "support/Paths.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/Win32ErrorText.h"
#else
#include <unistd.h>
#endif

namespace korvane::app {
namespace {

// The system's text for an error number ("Unknown Error" when it has none).
std::u16string systemErrorText(std::uint32_t error) {
#ifdef _WIN32
  return platform::win32::systemMessageText(error);
#else
  switch (error) {
    case win_error::fileNotFound: return u"The system cannot find the file specified.";
    case win_error::pathNotFound: return u"The system cannot find the path specified.";
    case win_error::accessDenied: return u"Access is denied.";
    case win_error::invalidHandle: return u"The handle is invalid.";
    case 112: return u"There is not enough space on the disk.";
    default: return u"Unknown Error";
  }
#endif
}

// "Error %d: %s". The Windows program, which may have no console, shows it in a message box
// when standard error leads nowhere.
void reportError(std::u16string_view path, const exporting::ExportResult& result) {
  std::uint32_t error = result.systemError;
#ifdef _WIN32
  if (error == 0) error = GetLastError();
#endif
  const std::u16string message = u"Error " + fromAscii(std::to_string(error)) + u": " + systemErrorText(error);
#ifdef _WIN32
  const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
  if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE) {
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(message.c_str()), L"Error", MB_ICONWARNING);
    return;
  }
#endif
  const std::string where = path.empty() ? std::string("standard output") : toUtf8(path);
  if (result.failure == exporting::ExportResult::Failure::Write && error == 0)
    std::fprintf(stderr, "korvane: writing %s failed part way (is the disk full?)\n", where.c_str());
  else
    std::fprintf(stderr, "korvane: cannot write %s: %s\n", where.c_str(), toUtf8(message).c_str());
}

// The titles of the columns, quoted, for a message.
std::string columnNames(const listview::ReportTable& table) {
  std::string names;
  for (const auto& column : table.columns()) names += (names.empty() ? "\"" : ", \"") + toUtf8(column.title) + "\"";
  return names;
}

// One line for each evidence file that exists but could not be read; true when there was one.
// The rows of everything else are still written.
bool reportUnreadableFiles() {
  const auto files = platform::image::takeUnreadableFiles();
  for (const auto& file : files) {
    const std::string line = "korvane: cannot read " + toUtf8(platform::image::hostName(file.path)) + ": " + file.reason;
#ifdef _WIN32
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE) {
      const std::u16string text = fromUtf8(line);
      MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()), L"Error", MB_ICONWARNING);
      continue;
    }
#endif
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  return !files.empty();
}

// Loading progress on standard error: one line rewritten in place on a terminal.
class Progress {
 public:
  Progress() {
#ifndef _WIN32
    interactive_ = isatty(fileno(stderr)) != 0;
#endif
  }
  void step(std::u16string_view text) {
    if (!interactive_) return;
    std::fprintf(stderr, "\r%s", toUtf8(text).c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void done(int rows) {
    if (shown_) std::fputs("\r\x1b[K", stderr);
    std::fprintf(stderr, "korvane: %d %s collected\n", rows, rows == 1 ? "row" : "rows");
  }

 private:
  bool interactive_ = false;
  bool shown_ = false;
};

}  // namespace

ExportOutcome runCommandLineExport(const CommandLine& line, const ExportSetup& setup) {
  ExportOutcome outcome;
  int format = 0, fileArgument = -1;
  // The last argument is never a switch: a file must follow it.
  for (int i = 0; i + 1 < line.count(); ++i) {
    if (const int f = exportFormatOfSwitch(line.arg(i)); f != 0) {
      format = f;
      fileArgument = i + 1;
    }
  }
  if (format == 0) return outcome;
  outcome.switchFound = true;

  config::Settings settings;
  actions::ActionTable table(settings);
  if (setup.plan != nullptr) table.setCollectionPlan(*setup.plan);
  // The export always reads the configuration ("/nosaveload" is for the window): the saved
  // column layout decides the columns and their order, the saved options the time filter and
  // the archived event logs.
  config::WindowPlacementBytes placement{};
  config::loadConfiguration(configurationFileOf(offlineOptionsOf(line)), settings, placement,
                            [&](config::SettingsStore& store) { table.persistLayout(store); });

  for (int i = 0; i < line.count(); ++i) {
    if (!equalsNoCase(line.arg(i), u"/sort")) continue;
    std::u16string_view column = line.arg(i + 1);
    const bool descending = !column.empty() && column[0] == u'~';
    if (descending) column.remove_prefix(1);
    if (setup.rejectUnknownSortColumns && (column.empty() || table.sortColumnOfName(column) < 0)) {
      outcome.usageError = "/sort '" + toUtf8(line.arg(i + 1)) + "' names no column (the columns: " +
                           columnNames(table) + "; or a position from 0)";
      return outcome;
    }
    table.addSortKeyByName(column, descending);
  }

  Progress progress;
  table.setProgressCallback([&](int, std::u16string_view text) { progress.step(text); });
  table.clearRows();
  try {
    table.loadRows();
  } catch (const std::bad_alloc&) {
    // Readers of evidence read bounded windows; this is a last guard, never a terminate.
    std::fputs("korvane: not enough memory to collect the rows\n", stderr);
    return outcome;
  }
  progress.done(table.rowCount());
  const bool filesUnread = reportUnreadableFiles();
  table.sortForExport(line.find(u"/nosort") >= 0);

  table.setSaveEncoding(static_cast<exporting::SaveEncoding>(settings.saveFileEncoding));
  table.setErrorCallback(reportError);
  outcome.succeeded = table.exportAll(line.arg(fileArgument), static_cast<exporting::ExportFormat>(format)).succeeded() &&
                      !filesUnread;
  return outcome;
}

}  // namespace korvane::app
