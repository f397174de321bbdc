#pragma once
// The commands that take rows out of the list: Save Selected Items (a file in any of the seven
// formats), Copy Selected Items (the selected rows as tab-delimited text on the clipboard),
// Copy Files List (their full paths on the clipboard) and the HTML reports (all or the selected
// items, written to the report file and opened with the shell); and the system's error box
// through which every failed command speaks.
//
// Every command runs on the window's thread and blocks it while it writes; the export shows
// the wait cursor. The clipboard is opened with the owner window and closed before a command
// returns.

#include <windows.h>

#include <string>
#include <string_view>

#include "base/Containers.h"
#include "config/Settings.h"
#include "export/ExportOutput.h"
#include "listview/ReportListView.h"

namespace korvane::commands {

// The action list's "Full Path" column, whose texts Copy Files List collects.
inline constexpr int kFullPathColumn = 3;

// ---- The system error box ---------------------------------------------------------------------

// "Error %d: %s" with the error number (the thread's last error when `code` is 0) and the
// system's message text for it in the user's default language: for numbers from 2100 up to
// 2999 from netmsg.dll (loaded as a data file), otherwise from the system; "Unknown Error"
// when there is none. The text's trailing line end is dropped.
std::wstring systemErrorText(DWORD code);
// The text above in a message box owned by `owner`: caption "Error", warning icon.
void showSystemError(HWND owner, DWORD code);

// ---- Save ------------------------------------------------------------------------------------

// The save dialog's seven file types, in filter-index order (the index is the export format).
inline constexpr int kSaveFilterCount = 7;
// The dialog's filter text: for each type "<description> (<pattern>)", NUL, "<pattern>", NUL;
// one more NUL after the last. Descriptions are the display texts of strings 501-507.
std::wstring saveFilterText();
// The extension (without the dot) a name typed without one gets for a filter index; "txt"
// for an index outside 1-7.
std::wstring_view defaultExtension(int filterIndex);

// An export of a command: the Save File Encoding into the list, then exportToFile; a failure
// shows the system error box for its error. True when the file was written whole.
bool exportForCommand(HWND owner, listview::ReportListView& list, const config::Settings& settings,
                      std::u16string_view path, exporting::ExportFormat format, bool noByteOrderMark, bool selectedOnly);

// The part of Save Selected Items after the dialog: remembers `filterIndex` as
// "SaveFilterIndex" and writes the selected items to `path` in the format of that index (not
// the one the typed extension suggests). An index outside 1-7 writes nothing and fails.
bool saveSelectedItemsTo(HWND owner, listview::ReportListView& list, config::Settings& settings,
                         std::u16string_view path, int filterIndex);
// Save Selected Items: the save dialog (title string 7, the filter table, the remembered
// filter), then saveSelectedItemsTo. A cancelled dialog does nothing.
void saveSelectedItems(HWND owner, listview::ReportListView& list, config::Settings& settings);

// ---- Clipboard -------------------------------------------------------------------------------

// Both expect the clipboard opened by the caller, empty it, put the text there as
// CF_UNICODETEXT and close it. They answer 0, or the system error that left the clipboard
// empty.
DWORD setClipboardText(std::u16string_view text);
// The file's bytes as UTF-16 text (no byte-order mark), terminated after its last whole
// character.
DWORD setClipboardFromFile(const std::wstring& path);

// Copy Selected Items: the selected items as tab-delimited UTF-16 text with the title line,
// written to a new temporary file ("cp" prefix, in the temporary folder or else the Windows
// folder), from there onto the clipboard; the file is deleted afterwards, also after a
// failure. The list's own Save File Encoding is left as it was. Failures show the error box.
void copySelectedItems(HWND owner, listview::ReportListView& list);

// Copy Files List: the non-empty full paths of the selected items, one per line ("\r\n"
// between them, none after the last), collected in `buffer` (the window's copy buffer) and put
// on the clipboard. Gives the list the focus back. Nothing selected, no path, or a clipboard
// that cannot be opened: nothing happens and nothing is shown.
void copyFilesList(HWND owner, listview::ReportListView& list, GrowableString& buffer);

// ---- HTML report -----------------------------------------------------------------------------

// The part of an HTML report before the shell: all items, or only the selected ones, as a
// horizontal HTML page in the Save File Encoding. An empty report path (the program's folder
// path is too long for it) writes nothing and shows error 206 (the file name is too long).
bool writeHtmlReport(HWND owner, listview::ReportListView& list, const config::Settings& settings,
                     const std::wstring& reportPath, bool selectedOnly);
// HTML Report - All Items / Selected Items: writeHtmlReport, then the shell opens the file
// ("open"); a shell that cannot open it is not reported.
void htmlReport(HWND owner, listview::ReportListView& list, const config::Settings& settings,
                const std::wstring& reportPath, bool selectedOnly);
// The same with the encoding the list already holds (the window keeps the list's
// saveEncoding equal to the option).
void htmlReport(HWND owner, listview::ReportListView& list, const std::wstring& reportPath, bool selectedOnly);

}  // namespace korvane::commands
