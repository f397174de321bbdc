/*
 * Runs the quick filter bar, a child dialog with a text box and three combo boxes bound to a
 * QuickFilterSettings. Edits and selection changes only record that something changed and when. A
 * timer that runs while the bar is shown waits for a quiet interval, then reads the controls into
 * the settings and sends kQuickFilterChanged to the parent. The combo boxes carry their mode
 * numbers as item data. On resize the text box and group stretch with the right edge, while the
 * combo boxes keep their width and their distance from it.
 */
#include "dialogs/QuickFilterBar.h"

#include <iterator>
#include <string>
#include <string_view>

#include "resource.h"
#include "platform/win32/Win32Text.h"
#include "support/Localisation.h"

namespace korvane::dialogs {

namespace {

// Each combo box: its control, and the string numbers of its options in mode order (mode 1
// first).
struct ComboBoxOptions {
  int id;
  int firstString;
  int count;
};
// The string numbers are consecutive: the first combo box's five options are strings 761 to 765,
// for modes 1 to 5.
constexpr ComboBoxOptions kComboBoxes[] = {
    {IDC_QUICK_FILTER_MODE, 761, 5},
    {IDC_QUICK_FILTER_COLUMNS, 751, 2},
    {IDC_QUICK_FILTER_SHOW, 781, 2},
};

using platform::win32::wideChars;

RECT childRect(HWND dialog, int id) {
  RECT rect{};
  const HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Selects the item whose data equals `mode`; an unknown mode leaves -1, which clears the
// selection.
void selectMode(HWND combo, std::int32_t mode) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  LRESULT selection = -1;
  for (LRESULT i = 0; i < count && selection < 0; ++i)
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == mode) selection = i;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

std::int32_t selectedMode(HWND combo) {
  const LRESULT selection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // No selection reads as 0, which no option carries.
  if (selection == CB_ERR) return 0;
  return static_cast<std::int32_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
}

}  // namespace

QuickFilterBar::QuickFilterBar(config::QuickFilterSettings& settings) : DataDialog(IDD_QUICK_FILTER), settings_(settings) {}

HWND QuickFilterBar::editBox() const { return handle_ ? GetDlgItem(handle_, IDC_QUICK_FILTER_TEXT) : nullptr; }

int QuickFilterBar::groupBoxBottom() const { return handle_ ? childRect(handle_, IDC_QUICK_FILTER_GROUP).bottom : 0; }

void QuickFilterBar::fillComboBoxes() {
  for (const ComboBoxOptions& options : kComboBoxes) {
    const HWND combo = GetDlgItem(handle_, options.id);
    // Emptied first so that refilling does not add the options twice.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int mode = 1; mode <= options.count; ++mode) {
      const std::u16string text(translatedString(options.firstString + mode - 1));
      const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideChars(text)));
      // Each item stores its mode number, so modes are read from item data rather than from
      // positions.
      if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), mode);
    }
    SendMessageW(combo, CB_SETDROPPEDWIDTH, kDroppedWidth, 0);
  }
}

void QuickFilterBar::exchange(bool toControls) {
  const HWND mode = GetDlgItem(handle_, IDC_QUICK_FILTER_MODE);
  const HWND columns = GetDlgItem(handle_, IDC_QUICK_FILTER_COLUMNS);
  const HWND show = GetDlgItem(handle_, IDC_QUICK_FILTER_SHOW);
  if (toControls) {
    SetDlgItemTextW(handle_, IDC_QUICK_FILTER_TEXT, wideChars(settings_.text));
    selectMode(mode, settings_.findMode);
    selectMode(columns, settings_.columnsMode);
    selectMode(show, settings_.showHide);
    return;
  }
  std::u16string text(kTextCapacity, u'\0');
  // Reads at most kTextCapacity - 1 characters plus the terminator, and the string is then cut to
  // the length actually read.
  const int length = GetDlgItemTextW(handle_, IDC_QUICK_FILTER_TEXT, reinterpret_cast<wchar_t*>(text.data()), kTextCapacity);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  settings_.text = std::move(text);
  settings_.findMode = selectedMode(mode);
  settings_.columnsMode = selectedMode(columns);
  settings_.showHide = selectedMode(show);
}

INT_PTR QuickFilterBar::onInitDialog() {
  // Setting the text sends change notifications, and loading_ keeps them from counting as user
  // changes.
  loading_ = true;
  fillComboBoxes();
  exchange(true);
  loading_ = false;

  RECT client{};
  GetClientRect(handle_, &client);
  // Distances from the client's right edge. The text box and group keep the margin of their right
  // edge, the combo boxes the distance of their left edge.
  editMargin_ = client.right - childRect(handle_, IDC_QUICK_FILTER_TEXT).right;
  groupMargin_ = client.right - childRect(handle_, IDC_QUICK_FILTER_GROUP).right;
  for (std::size_t i = 0; i < std::size(kComboBoxes); ++i)
    comboMargins_[i] = client.right - childRect(handle_, kComboBoxes[i].id).left;
  return TRUE;  // the system sets the focus
}

void QuickFilterBar::noteChange() {
  if (loading_) return;
  pending_ = true;
  // Each change restarts the quiet period, so continued typing keeps postponing the update.
  changedAt_ = GetTickCount();
}

INT_PTR QuickFilterBar::onCommand(int code, int id, HWND) {
  // A child dialog never ends: Enter and Esc (IDOK, IDCANCEL) do nothing here.
  if (id == IDC_QUICK_FILTER_TEXT && code == EN_CHANGE) noteChange();
  if ((id == IDC_QUICK_FILTER_MODE || id == IDC_QUICK_FILTER_COLUMNS || id == IDC_QUICK_FILTER_SHOW) &&
      code == CBN_SELCHANGE)
    noteChange();
  return 0;
}

bool QuickFilterBar::onTick(DWORD now) {
  // Unsigned subtraction stays correct across the tick counter's wrap: a change at 0xFFFFFF00 with
  // now at 0x100 gives 0x200.
  if (!pending_ || now - changedAt_ <= kQuietTime) return false;
  pending_ = false;
  // pending_ is cleared first, so one quiet period gives exactly one notification to the parent.
  exchange(false);
  SendMessageW(GetParent(handle_), kQuickFilterChanged, 0, 0);
  return true;
}

void QuickFilterBar::layoutControls() {
  RECT client{};
  GetClientRect(handle_, &client);
  auto place = [&](int id, int left, int right) {
    const RECT rect = childRect(handle_, id);
    // Clamped to 0 when the bar is too narrow for the right edge to pass the left.
    const int width = right > left ? right - left : 0;
    SetWindowPos(GetDlgItem(handle_, id), nullptr, left, rect.top, width, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const RECT edit = childRect(handle_, IDC_QUICK_FILTER_TEXT);
  place(IDC_QUICK_FILTER_TEXT, edit.left, client.right - editMargin_);
  const RECT group = childRect(handle_, IDC_QUICK_FILTER_GROUP);
  place(IDC_QUICK_FILTER_GROUP, group.left, client.right - groupMargin_);
  for (std::size_t i = 0; i < std::size(kComboBoxes); ++i) {
    const RECT combo = childRect(handle_, kComboBoxes[i].id);
    const int left = client.right - comboMargins_[i];
    place(kComboBoxes[i].id, left, left + (combo.right - combo.left));
  }
  // Erases the whole bar so nothing drawn at the old positions remains.
  InvalidateRect(handle_, nullptr, TRUE);
}

INT_PTR QuickFilterBar::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      // The timer runs only while the bar is shown; hiding or destroying the bar stops it.
      if (wParam)
        SetTimer(handle_, kTimerId, kTimerInterval, nullptr);
      else
        KillTimer(handle_, kTimerId);
      return 0;
    case WM_DESTROY:
      KillTimer(handle_, kTimerId);
      return 0;
    case WM_TIMER:
      if (wParam == kTimerId) onTick(GetTickCount());
      return 0;
    case WM_SIZE:
      layoutControls();
      return 0;
    default:
      return dispatchDialog(message, wParam, lParam);
  }
}

}  // namespace korvane::dialogs
