/*
 * Edits a copy of the three time-filter settings in a resizable dialog. onInitDialog fills the
 * unit list with four translated names, each tagged with its unit number as item data. exchange
 * moves values between options_ and the controls in either direction. Every click reads the
 * controls back and re-enables the period controls, so options_ always matches what is shown.
 * runAdvancedOptions writes the copy into the settings only when the dialog ends with OK.
 */
#include "dialogs/AdvancedOptionsDialog.h"

#include <string>

#include "resource.h"
#include "support/Localisation.h"

namespace korvane::dialogs {

AdvancedOptionsDialog::AdvancedOptionsDialog(const TimeFilterOptions& options)
    : DataDialog(IDD_ADVANCED_OPTIONS), options_(options) {}

INT_PTR AdvancedOptionsDialog::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      // Space for two positions: the OK and Cancel buttons.
      HDWP positions = BeginDeferWindowPos(2);
      layout_.move(positions, IDOK, 1, 1, 0);
      layout_.move(positions, IDCANCEL, 1, 1, 0);
      // A failed BeginDeferWindowPos gives null, which must not be handed to EndDeferWindowPos.
      if (positions != nullptr) EndDeferWindowPos(positions);
      // Invalidates the grip's area so that WM_PAINT draws the grip again after the resize.
      InvalidateRect(handle_, &layout_.gripRect(), TRUE);
      break;
    }
    case WM_PAINT:
      layout_.paintGrip();
      break;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = kMinTrackWidth;
      limits->ptMinTrackSize.y = kMinTrackHeight;
      break;
    }
    default:
      break;
  }
  // Every message, the handled ones included, also goes on to the base dispatch.
  return dispatchDialog(message, wParam, lParam);
}

void AdvancedOptionsDialog::exchange(bool toControls) {
  const HWND units = GetDlgItem(handle_, IDC_TIME_FILTER_UNIT);
  if (toControls) {
    CheckDlgButton(handle_, IDC_TIME_FILTER, options_.enabled != 0 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(handle_, IDC_TIME_FILTER_VALUE, static_cast<UINT>(options_.value), TRUE);
    int selection = -1;  // a unit outside the list selects nothing
    const int count = static_cast<int>(SendMessageW(units, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (SendMessageW(units, CB_GETITEMDATA, i, 0) == options_.unit) selection = i;
    SendMessageW(units, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
    return;
  }
  options_.enabled = SendDlgItemMessageW(handle_, IDC_TIME_FILTER, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  BOOL isNumber = FALSE;
  const auto value = static_cast<std::int32_t>(GetDlgItemInt(handle_, IDC_TIME_FILTER_VALUE, &isNumber, TRUE));
  // Text that is not a number is stored as 0.
  options_.value = isNumber ? value : 0;
  const LRESULT selection = SendMessageW(units, CB_GETCURSEL, 0, 0);
  // With no unit selected, CB_ERR comes back and the unit is stored as 0.
  options_.unit = selection == CB_ERR ? 0 : static_cast<std::int32_t>(SendMessageW(units, CB_GETITEMDATA, selection, 0));
}

void AdvancedOptionsDialog::enablePeriodControls() {
  enableControl(IDC_TIME_FILTER_VALUE, options_.enabled != 0);
  enableControl(IDC_TIME_FILTER_UNIT, options_.enabled != 0);
}

INT_PTR AdvancedOptionsDialog::onCommand(int code, int id, HWND control) {
  // Code 0 is BN_CLICKED, so any button click, the check box included, refreshes options_ before
  // OK or Cancel is handled.
  if (code == 0) {
    exchange(false);
    enablePeriodControls();
  }
  return DataDialog::onCommand(code, id, control);
}

INT_PTR AdvancedOptionsDialog::onInitDialog() {
  layout_.capture(handle_);
  const HWND units = GetDlgItem(handle_, IDC_TIME_FILTER_UNIT);
  for (int unit = 1; unit <= 4; ++unit) {
    // Units 1 to 4 use the string ids that follow firstTimeUnit: for example, unit 3 (hours) is
    // firstTimeUnit + 3.
    const std::u16string_view name = translatedString(string_id::firstTimeUnit + unit);
    const std::wstring text(name.begin(), name.end());
    const LRESULT index = SendMessageW(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative index is CB_ERR or CB_ERRSPACE; no item was added, so none is tagged.
    if (index >= 0) SendMessageW(units, CB_SETITEMDATA, static_cast<WPARAM>(index), unit);
  }
  enablePeriodControls();
  return DataDialog::onInitDialog();
}

bool runAdvancedOptions(HWND owner, config::Settings& settings) {
  // The dialog works on a copy of the values, so Cancel leaves `settings` untouched.
  AdvancedOptionsDialog dialog(TimeFilterOptions::from(settings));
  if (!dialog.runModal(owner)) return false;
  dialog.options().storeInto(settings);
  return true;
}

}  // namespace korvane::dialogs
