/*
 * Wraps the system's modeless find dialog. open fills this object's own buffer and record, which
 * the dialog keeps using while it is open, and queryOf reads a Find Next record back into the
 * list's query.
 */
#include "dialogs/FindDialog.h"

#include <algorithm>

namespace korvane::dialogs {

FindDialog::~FindDialog() {
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
}

HWND FindDialog::open(HWND owner, const std::u16string& searchText) {
  if (handle_ != nullptr && IsWindow(handle_)) return handle_;
  // Text beyond kBufferSize - 1 characters is cut so the terminator always fits; char16_t and
  // wchar_t are both 16 bits on Windows, so the units copy unchanged.
  const std::size_t length = std::min(searchText.size(), kBufferSize - 1);
  std::copy_n(searchText.data(), length, reinterpret_cast<char16_t*>(buffer_));
  buffer_[length] = L'\0';

  record_ = FINDREPLACEW{};
  record_.lStructSize = sizeof record_;
  record_.hwndOwner = owner;
  record_.hInstance = GetModuleHandleW(nullptr);
  record_.Flags = FR_DOWN;
  record_.lpstrFindWhat = buffer_;
  record_.wFindWhatLen = static_cast<WORD>(kBufferSize - 1);
  handle_ = FindTextW(&record_);
  return handle_;
}

listview::FindQuery FindDialog::queryOf(const FINDREPLACEW& record) {
  listview::FindQuery query;
  if (record.lpstrFindWhat != nullptr) {
    const std::size_t limit = std::min<std::size_t>(record.wFindWhatLen, kBufferSize);
    const wchar_t* text = record.lpstrFindWhat;
    // Stops at the first terminator within the limit, or takes the whole limit when there is none.
    const std::size_t length = std::find(text, text + limit, L'\0') - text;
    query.text.assign(reinterpret_cast<const char16_t*>(text), length);
  }
  query.down = (record.Flags & FR_DOWN) != 0;
  query.matchCase = (record.Flags & FR_MATCHCASE) != 0;
  query.wholeWord = (record.Flags & FR_WHOLEWORD) != 0;
  return query;
}

UINT FindDialog::findMessage() { return RegisterWindowMessageW(FINDMSGSTRINGW); }

}  // namespace korvane::dialogs
