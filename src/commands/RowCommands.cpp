/*
 * Carries out the row commands on a ReportListView. Each export sets the list's save encoding,
 * clears the thread's last error, runs exportToFile and turns a failed ExportResult into a system
 * error number, which showSystemError puts in a message box. Save maps the dialog's filter index
 * straight to an ExportFormat through kFileTypes. Copy Selected Items exports UTF-16 to a
 * temporary file and moves its bytes onto the clipboard, while Copy Files List builds its text in
 * memory. The clipboard helpers expect the caller to have opened the clipboard, close it on every
 * path, and hand the memory to the system only when SetClipboardData succeeds.
 */
#include "commands/RowCommands.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/win32/Win32ErrorText.h"
#include "platform/win32/Win32Text.h"
#include "support/Localisation.h"

namespace korvane::commands {
namespace {

using exporting::ExportFormat;
using exporting::ExportResult;
using exporting::SaveEncoding;
using listview::ReportListView;

using platform::win32::utf16;
using platform::win32::wide;

// One row of the save dialog's filter. `description` is the string number handed to
// translatedString, `pattern` is both shown and used as the filter, and `extension` is the default
// extension without the dot.
struct FileType {
  int description;  // string number
  const wchar_t* pattern;
  const wchar_t* extension;
};
// In filter-index order: the position (from 1) is the export format.
constexpr FileType kFileTypes[kSaveFilterCount] = {
    {501, L"*.txt", L"txt"},        {502, L"*.txt", L"txt"}, {503, L"*.txt", L"txt"},
    {507, L"*.csv", L"csv"},        {504, L"*.htm;*.html", L"htm"},
    {505, L"*.htm;*.html", L"htm"}, {506, L"*.xml", L"xml"},
};

// True for 1 through kSaveFilterCount, the indexes that name an entry of kFileTypes and an
// ExportFormat.
bool isFilterIndex(int index) { return index >= 1 && index <= kSaveFilterCount; }

// The system's error number for a failed export. A write failure leaves it in the thread's
// last error, unless later calls cleared it; a failure is never shown as error 0.
DWORD exportError(const ExportResult& result, DWORD lastError) {
  // Create and Write prefer the error the export recorded, then the thread's error sampled right
  // after it, then a fixed code, so the box never reads error 0. None gives 0, which callers take
  // as success.
  switch (result.failure) {
    case ExportResult::Failure::BadFormat:
      return ERROR_INVALID_PARAMETER;
    case ExportResult::Failure::Create:
      if (result.systemError != 0) return result.systemError;
      return lastError != 0 ? lastError : ERROR_OPEN_FAILED;
    case ExportResult::Failure::Write:
      if (result.systemError != 0) return result.systemError;
      return lastError != 0 ? lastError : ERROR_WRITE_FAULT;
    case ExportResult::Failure::None:
      break;
  }
  return 0;
}

// exportToFile with an encoding; the error number of a failure, or 0.
DWORD exportWithEncoding(ReportListView& list, SaveEncoding encoding, std::u16string_view path, ExportFormat format,
                         bool noByteOrderMark, bool selectedOnly) {
  // The encoding stays set on the list after the call; copySelectedItems puts the old one back
  // itself.
  list.setSaveEncoding(encoding);
  // Cleared first so that an error left by earlier calls is not taken for the export's own.
  SetLastError(0);
  const ExportResult result = list.exportToFile(path, format, noByteOrderMark, selectedOnly);
  const DWORD lastError = GetLastError();
  return result ? 0 : exportError(result, lastError);
}

// The stored integer is taken as a SaveEncoding value as it stands.
SaveEncoding encodingOption(const config::Settings& settings) {
  return static_cast<SaveEncoding>(settings.saveFileEncoding);
}

// Memory for the clipboard holding `bytes` and a terminating NUL character.
HGLOBAL allocateClipboardText(std::size_t bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes + 2); }

// Hands `memory` to the open clipboard as text and closes it; the error, or 0.
DWORD giveToClipboard(HGLOBAL memory) {
  // When SetClipboardData fails, the memory is still the caller's and is freed here; on success it
  // belongs to the system and must not be freed. The error is read before GlobalFree and
  // CloseClipboard can change it, and 0 falls back to ERROR_CLIPBOARD_NOT_OPEN.
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    const DWORD error = GetLastError();
    GlobalFree(memory);
    CloseClipboard();
    return error != 0 ? error : ERROR_CLIPBOARD_NOT_OPEN;
  }
  CloseClipboard();
  return 0;
}

// Reads the last error before CloseClipboard can overwrite it. Used after a failed allocation,
// lock or file call, with ERROR_NOT_ENOUGH_MEMORY when the thread holds none.
DWORD failClipboard() {
  const DWORD error = GetLastError();
  CloseClipboard();
  return error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY;
}

// Closes the handle when a FileHandle leaves scope, so each return of setClipboardFromFile
// releases the file.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

DWORD writeHtmlReportWith(HWND owner, ReportListView& list, SaveEncoding encoding, const std::wstring& reportPath,
                          bool selectedOnly) {
  // An empty path stands for a report path that did not fit; it is answered with
  // ERROR_FILENAME_EXCED_RANGE without touching the list.
  if (reportPath.empty()) return ERROR_FILENAME_EXCED_RANGE;
  return exportWithEncoding(list, encoding, utf16(reportPath), ExportFormat::HtmlHorizontal, false, selectedOnly);
}

void openWithShell(HWND owner, const std::wstring& path) {
  // A result of 32 or less is a failure; the user sees the report did not open.
  ShellExecuteW(owner, L"open", path.c_str(), L"", L"", SW_SHOW);
}

}  // namespace

// ---- The system error box ---------------------------------------------------------------------

std::wstring systemErrorText(DWORD code) {
  // The code is printed as a signed int, so a number from 0x80000000 up shows as negative:
  // 0x80070005 prints as -2147024891.
  if (code == 0) code = GetLastError();
  return L"Error " + std::to_wstring(static_cast<int>(code)) + L": " + wide(platform::win32::systemMessageText(code));
}

void showSystemError(HWND owner, DWORD code) {
  const std::wstring text = systemErrorText(code);
  MessageBoxW(owner, text.c_str(), L"Error", MB_OK | MB_ICONWARNING);
}

// ---- Save ------------------------------------------------------------------------------------

std::wstring saveFilterText() {
  std::wstring text;
  // Each pattern goes in twice, once inside the display text and once as the filter itself. The
  // NULs are characters of the string, so it must be passed by c_str or with its length. For the
  // first type the text is "<string 501> (*.txt)", NUL, "*.txt", NUL.
  for (const FileType& type : kFileTypes) {
    text += wide(translatedString(type.description));
    text += L" (";
    text += type.pattern;
    text += L')';
    text += L'\0';
    text += type.pattern;
    text += L'\0';
  }
  // Together with the last pattern's NUL, this gives the two NULs that end the filter list.
  text += L'\0';
  return text;
}

std::wstring_view defaultExtension(int filterIndex) {
  // Index 5 gives kFileTypes[4], so "htm"; index 0 or 8 gives "txt".
  return isFilterIndex(filterIndex) ? kFileTypes[filterIndex - 1].extension : L"txt";
}

bool exportForCommand(HWND owner, ReportListView& list, const config::Settings& settings, std::u16string_view path,
                      ExportFormat format, bool noByteOrderMark, bool selectedOnly) {
  const DWORD error = exportWithEncoding(list, encodingOption(settings), path, format, noByteOrderMark, selectedOnly);
  if (error != 0) showSystemError(owner, error);
  return error == 0;
}

bool saveSelectedItemsTo(HWND owner, ReportListView& list, config::Settings& settings, std::u16string_view path,
                         int filterIndex) {
  // The index is stored before the export, so it is remembered even when writing the file fails;
  // an invalid index returns before anything is stored.
  if (!isFilterIndex(filterIndex)) return false;
  settings.saveFilterIndex = filterIndex;
  // The filter index becomes the ExportFormat by a cast, which holds only because kFileTypes is in
  // format order. The byte-order mark is kept, and only the selected items are written.
  return exportForCommand(owner, list, settings, path, static_cast<ExportFormat>(filterIndex), false, true);
}

void saveSelectedItems(HWND owner, ReportListView& list, config::Settings& settings) {
  const std::wstring filter = saveFilterText();
  const std::wstring title = wide(translatedString(string_id::saveTitle));
  // A stored index outside 1-7 reaches the dialog as 0, and the default extension is then taken
  // from the first type.
  const int remembered = isFilterIndex(settings.saveFilterIndex) ? settings.saveFilterIndex : 0;
  const std::wstring extension(defaultExtension(remembered == 0 ? 1 : remembered));
  wchar_t fileName[MAX_PATH] = {};

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(remembered);
  dialog.lpstrFile = fileName;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameW(&dialog)) return;
  // The index the user left selected decides the format; a value the table does not know falls
  // back to the first type.
  const int chosen = isFilterIndex(static_cast<int>(dialog.nFilterIndex)) ? static_cast<int>(dialog.nFilterIndex) : 1;
  // Guarantees a terminator in the buffer's last character before the name is converted.
  fileName[MAX_PATH - 1] = L'\0';
  saveSelectedItemsTo(owner, list, settings, utf16(fileName), chosen);
}

// ---- Clipboard -------------------------------------------------------------------------------

DWORD setClipboardText(std::u16string_view text) {
  // Runs on the clipboard the caller opened. Whatever was on it is dropped before the new memory
  // is allocated, so a later failure leaves it empty.
  EmptyClipboard();
  const std::size_t bytes = text.size() * sizeof(char16_t);
  const HGLOBAL memory = allocateClipboardText(bytes);
  if (memory == nullptr) return failClipboard();
  auto* target = static_cast<std::uint8_t*>(GlobalLock(memory));
  if (target == nullptr) {
    GlobalFree(memory);
    return failClipboard();
  }
  std::memcpy(target, text.data(), bytes);
  // The two zero bytes fill the extra room allocateClipboardText reserved: for "ab", 4 bytes of
  // text in 6 bytes of memory.
  target[bytes] = target[bytes + 1] = 0;
  GlobalUnlock(memory);
  return giveToClipboard(memory);
}

DWORD setClipboardFromFile(const std::wstring& path) {
  EmptyClipboard();
  const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return failClipboard();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return failClipboard();
  // A file above this size is refused before allocating. Below it, bytes plus the two terminator
  // bytes, and the DWORD given to ReadFile, stay in range.
  if (size.QuadPart > 0x7FFFFFF0) {
    CloseClipboard();
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  const auto bytes = static_cast<std::size_t>(size.QuadPart);
  const HGLOBAL memory = allocateClipboardText(bytes);
  if (memory == nullptr) return failClipboard();
  auto* target = static_cast<std::uint8_t*>(GlobalLock(memory));
  DWORD read = 0;
  // A short read also fails; its last error may be 0, hence the ERROR_READ_FAULT fallback.
  if (target == nullptr || !ReadFile(file.get(), target, static_cast<DWORD>(bytes), &read, nullptr) || read != bytes) {
    const DWORD error = GetLastError();
    if (target != nullptr) GlobalUnlock(memory);
    GlobalFree(memory);
    CloseClipboard();
    return error != 0 ? error : ERROR_READ_FAULT;
  }
  // The text ends after its last whole UTF-16 character.
  const std::size_t end = bytes & ~static_cast<std::size_t>(1);
  // For a 7-byte file, end is 6: the first zero overwrites the odd last byte, and the second lands
  // at 7, inside the 9 bytes allocated.
  target[end] = target[end + 1] = 0;
  GlobalUnlock(memory);
  return giveToClipboard(memory);
}

void copySelectedItems(HWND owner, ReportListView& list) {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // A return above MAX_PATH is the length the path would need, so the buffer did not hold it and
  // the Windows folder is used instead.
  if (length == 0 || length > MAX_PATH) GetWindowsDirectoryW(folder, MAX_PATH + 1);
  wchar_t file[MAX_PATH + 1] = {};
  // With 0 as the unique number, the call also creates the empty file; the export overwrites it,
  // and DeleteFileW removes it at the end.
  if (GetTempFileNameW(folder, L"cp", 0, file) == 0) {
    showSystemError(owner, GetLastError());
    return;
  }
  // The clipboard takes the file's bytes as they stand: UTF-16 without a byte-order mark,
  // whatever the Save File Encoding says; the option itself stays as it was.
  const SaveEncoding option = list.saveEncoding();
  DWORD error = exportWithEncoding(list, SaveEncoding::Utf16, utf16(file), ExportFormat::TabDelimited, true, true);
  // Restored before the result is checked, so a failed export also leaves the option as it was.
  list.setSaveEncoding(option);
  if (error == 0) {
    // The clipboard is opened only after the file is written, so it is not held during the export;
    // setClipboardFromFile closes it on every path.
    if (OpenClipboard(owner))
      error = setClipboardFromFile(file);
    else
      error = GetLastError() != 0 ? GetLastError() : ERROR_ACCESS_DENIED;
  }
  DeleteFileW(file);
  if (error != 0) showSystemError(owner, error);
}

void copyFilesList(HWND owner, ReportListView& list, GrowableString& buffer) {
  buffer.assign(u"");
  std::u16string scratch;
  // Only indexes below both counts are read. Each selected item is looked up through rowOfItem,
  // and scratch is reused as the storage getText may return a view into.
  const int count = std::min(list.itemCount(), list.rowCount());
  for (int item = 0; item < count; ++item) {
    if (!list.isItemSelected(item)) continue;
    const std::u16string_view path = list.getText(list.rowOfItem(item), kFullPathColumn, scratch);
    if (path.empty()) continue;
    // The separator goes in only once a path is already collected, so none follows the last path
    // and skipped empty paths add none.
    if (buffer.length() != 0) buffer.append(u"\r\n");
    buffer.append(path);
  }
  list.focus();
  // setClipboardText's result is dropped, so a failed copy shows nothing.
  if (buffer.length() != 0 && OpenClipboard(owner)) setClipboardText(buffer.text());
}

// ---- HTML report -----------------------------------------------------------------------------

bool writeHtmlReport(HWND owner, ReportListView& list, const config::Settings& settings, const std::wstring& reportPath,
                     bool selectedOnly) {
  const DWORD error = writeHtmlReportWith(owner, list, encodingOption(settings), reportPath, selectedOnly);
  if (error != 0) showSystemError(owner, error);
  return error == 0;
}

void htmlReport(HWND owner, ReportListView& list, const config::Settings& settings, const std::wstring& reportPath,
                bool selectedOnly) {
  // The shell opens the file only after it was written whole.
  if (writeHtmlReport(owner, list, settings, reportPath, selectedOnly)) openWithShell(owner, reportPath);
}

void htmlReport(HWND owner, ReportListView& list, const std::wstring& reportPath, bool selectedOnly) {
  // Like the other overload, except that the encoding comes from the list itself, so setting it
  // again leaves it unchanged.
  const DWORD error = writeHtmlReportWith(owner, list, list.saveEncoding(), reportPath, selectedOnly);
  if (error != 0) {
    showSystemError(owner, error);
    return;
  }
  openWithShell(owner, reportPath);
}

}  // namespace korvane::commands
