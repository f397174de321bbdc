#pragma once
// The system's modeless find dialog over the list: it holds the dialog's record and its
// search-text buffer (both must stay where they are while the dialog is open), opens the
// dialog at most once, and turns the record of a Find Next into the list's query. The owner
// receives findMessage() for each Find Next and once when the dialog closes.

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "listview/ReportListView.h"

namespace korvane::dialogs {

class FindDialog {
 public:
  static constexpr std::size_t kBufferSize = listview::ReportListView::kFindTextCapacity;  // 256

  FindDialog() = default;
  FindDialog(const FindDialog&) = delete;
  FindDialog& operator=(const FindDialog&) = delete;
  // A dialog still open is destroyed: it points at this object's record.
  ~FindDialog();

  // Opens the dialog over `owner` offering `searchText` (cut to 255 characters), searching
  // down with match case and whole word off. While a dialog is open nothing happens and its
  // handle is answered. Null when the system could not create it.
  HWND open(HWND owner, const std::u16string& searchText);
  // The dialog was closed (its record's flags hold FR_DIALOGTERM): forget its handle.
  void closed() { handle_ = nullptr; }
  HWND handle() const { return handle_; }

  // The query of a Find Next: the record's text and its FR_DOWN, FR_MATCHCASE, FR_WHOLEWORD.
  static listview::FindQuery queryOf(const FINDREPLACEW& record);
  // The message the dialog sends its owner: RegisterWindowMessageW("commdlg_FindReplace").
  static UINT findMessage();

 private:
  FINDREPLACEW record_{};
  wchar_t buffer_[kBufferSize] = {};
  HWND handle_ = nullptr;
};

}  // namespace korvane::dialogs
