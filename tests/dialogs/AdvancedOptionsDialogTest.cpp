// The advanced options dialog: the period switch enabling its controls, the units, OK storing
// the time filter (and the list then keeping only the recent rows), Cancel storing nothing,
// and the resizable frame.

#include "dialogs/AdvancedOptionsDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "DialogsFixture.h"

namespace korvane::dialogs {
namespace {

using namespace fixture;

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
HWND unitsOf(HWND dialog) { return GetDlgItem(dialog, IDC_TIME_FILTER_UNIT); }
// The combo box's selected index, or CB_ERR when nothing is selected.
LRESULT selectedUnit(HWND dialog) { return SendMessageW(unitsOf(dialog), CB_GETCURSEL, 0, 0); }

TEST(AdvancedOptions, ThePeriodSwitchEnablesTheNumberAndTheUnitAtOnce) {
  // The options are read in the order enabled, value, unit, as the checks below show. Unit 2
  // selects index 1 because each item's data is its index plus 1.
  AdvancedOptionsDialog dialog(TimeFilterOptions{0, 5, 2});
  const HWND handle = dialog.createModeless(nullptr);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(handle, IDC_TIME_FILTER), BST_UNCHECKED);
  EXPECT_EQ(itemText(handle, IDC_TIME_FILTER_VALUE), L"5");
  EXPECT_EQ(selectedUnit(handle), 1);  // "Minutes"

  // Each round checks first and clicks after, so the checks see off, on, off, on. options()
  // follows the switch at once, without OK.
  for (const bool on : {false, true, false, true}) {
    SCOPED_TRACE(on);
    EXPECT_EQ(enabled(handle, IDC_TIME_FILTER_VALUE), on);
    EXPECT_EQ(enabled(handle, IDC_TIME_FILTER_UNIT), on);
    EXPECT_EQ(dialog.options().enabled, on ? 1 : 0);
    SendDlgItemMessageW(handle, IDC_TIME_FILTER, BM_CLICK, 0, 0);
  }
  DestroyWindow(handle);
}

TEST(AdvancedOptions, TheUnitListHoldsTheFourUnitsAndSelectsOnlyAKnownOne) {
  struct Case {
    std::int32_t unit;
    LRESULT selection;
  };
  // Units 1 to 4 select index unit minus 1; for example, unit 4 selects index 3. Units 0, 5 and -1
  // match no item data and leave the selection at CB_ERR.
  for (const Case c : {Case{1, 0}, Case{4, 3}, Case{0, CB_ERR}, Case{5, CB_ERR}, Case{-1, CB_ERR}}) {
    SCOPED_TRACE(c.unit);
    AdvancedOptionsDialog dialog(TimeFilterOptions{1, 3, c.unit});
    const HWND handle = dialog.createModeless(nullptr);
    ASSERT_NE(handle, nullptr);
    const HWND units = unitsOf(handle);
    ASSERT_EQ(SendMessageW(units, CB_GETCOUNT, 0, 0), 4);
    const wchar_t* names[] = {L"Seconds", L"Minutes", L"Hours", L"Days"};
    for (int i = 0; i < 4; ++i) {
      wchar_t text[32] = {};
      SendMessageW(units, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(std::wstring(text), names[i]);
      EXPECT_EQ(SendMessageW(units, CB_GETITEMDATA, i, 0), i + 1);
    }
    EXPECT_EQ(selectedUnit(handle), c.selection);
    // No unit chosen reads back as unit 0; an empty number box as 0.
    SetDlgItemTextW(handle, IDC_TIME_FILTER_VALUE, L"");
    click(handle, IDC_TIME_FILTER);
    // A valid unit survives (4 stays 4). With no selection the unit reads back as 0, not as the 5
    // or -1 given.
    EXPECT_EQ(dialog.options().unit, c.selection == CB_ERR ? 0 : c.unit);
    EXPECT_EQ(dialog.options().value, 0);
    DestroyWindow(handle);
  }
}

TEST(AdvancedOptions, OkStoresTheTimeFilterAndCancelLeavesTheSettingsAlone) {
  for (const int endWith : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(endWith);
    ActionListHost host;
    config::Settings& settings = host.settings();
    // A fresh host starts with the filter off, value 1 and unit 4 (days).
    ASSERT_EQ(TimeFilterOptions::from(settings), (TimeFilterOptions{0, 1, 4}));
    ModalDriver twoHours([&](HWND dialog) {
      SendDlgItemMessageW(dialog, IDC_TIME_FILTER, BM_CLICK, 0, 0);
      SetDlgItemTextW(dialog, IDC_TIME_FILTER_VALUE, L"2");
      SendMessageW(unitsOf(dialog), CB_SETCURSEL, 2, 0);  // "Hours"
      return endWith;
    });
    EXPECT_EQ(runAdvancedOptions(host.window(), settings), endWith == IDOK);
    EXPECT_TRUE(twoHours.ran());
    // OK stores {1, 2, 3}: the switch on, the typed 2, and the item data 3 of combo index 2.
    // Cancel leaves the starting {0, 1, 4}.
    const TimeFilterOptions expected = endWith == IDOK ? TimeFilterOptions{1, 2, 3} : TimeFilterOptions{0, 1, 4};
    EXPECT_EQ(TimeFilterOptions::from(settings), expected);

    // The next collection keeps only what happened in the last two hours, nothing from the future.
    const FileTime times[] = {kNow - kHour, kNow - 3 * kHour, kNow + kHour, kNow - 2 * kHour + 1};
    for (const FileTime time : times) host.addRow(actions::ActionType::RunExecutable, u"C:\\a.exe", time);
    // With the two-hour filter, kNow - kHour and kNow - 2 * kHour + 1 are kept. kNow - 3 * kHour
    // is too old and kNow + kHour lies ahead, so 2 rows remain; without the filter all 4 do.
    EXPECT_EQ(host.list().rowCount(), endWith == IDOK ? 2 : 4);
  }
}

TEST(AdvancedOptions, ResizingKeepsOkAndCancelAtTheCornerAboveAMinimumSize) {
  AdvancedOptionsDialog dialog(TimeFilterOptions{});
  const HWND handle = dialog.createModeless(nullptr);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(GetWindowLongW(handle, GWL_STYLE) & WS_THICKFRAME);
  RECT client{};
  GetClientRect(handle, &client);
  const RECT ok = rectInParent(GetDlgItem(handle, IDOK)), cancel = rectInParent(GetDlgItem(handle, IDCANCEL));
  const RECT number = rectInParent(GetDlgItem(handle, IDC_TIME_FILTER_VALUE));

  RECT frame{};
  GetWindowRect(handle, &frame);
  MoveWindow(handle, frame.left, frame.top, frame.right - frame.left + 150, frame.bottom - frame.top + 60, TRUE);
  RECT grown{};
  GetClientRect(handle, &grown);
  // After growing by 150 by 60, OK and Cancel keep their distance from the right and bottom edges
  // and keep their width, so they follow the corner without stretching.
  for (const auto& [id, before] : {std::pair{IDOK, ok}, std::pair{IDCANCEL, cancel}}) {
    const RECT after = rectInParent(GetDlgItem(handle, id));
    EXPECT_EQ(grown.right - after.right, client.right - before.right) << id;
    EXPECT_EQ(grown.bottom - after.bottom, client.bottom - before.bottom) << id;
    EXPECT_EQ(after.right - after.left, before.right - before.left) << id;
  }
  // The number box stays anchored at its top-left.
  const RECT numberAfter = rectInParent(GetDlgItem(handle, IDC_TIME_FILTER_VALUE));
  EXPECT_EQ(numberAfter.left, number.left);
  EXPECT_EQ(numberAfter.top, number.top);

  MINMAXINFO limits{};
  // The structure is sent zeroed, so the 200 by 100 minimum can only come from the dialog's
  // handler.
  SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 200);
  EXPECT_EQ(limits.ptMinTrackSize.y, 100);
  DestroyWindow(handle);
}

}  // namespace
}  // namespace korvane::dialogs
