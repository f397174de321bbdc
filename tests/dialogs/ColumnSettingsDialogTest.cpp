// The column settings dialog over the action list's real list view: showing and hiding columns
// (and what the exports then hold), reordering, the width box, the defaults, OK and Cancel.

#include "dialogs/ColumnSettingsDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "DialogsFixture.h"

namespace korvane::dialogs {
namespace {

using namespace fixture;
using actions::ActionType;

// Column titles in their default display order, as the dialog lists them after Default or when
// nothing has moved.
const std::vector<std::wstring> kDefaultOrder = {L"Action Time", L"Description", L"Filename",
                                                 L"Full Path",   L"More Information", L"File Extension"};

HWND listOf(HWND dialog) { return GetDlgItem(dialog, IDC_COLUMNS_LIST); }

// Place of the first item with this title in the dialog's list, or -1 when none has it.
int indexOf(HWND list, const std::wstring& title) {
  const auto items = listItems(list);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == title) return static_cast<int>(i);
  return -1;
}

// In a checkbox list view, state image 2 is the ticked box and 1 the empty one.
void setChecked(HWND list, int item, bool on) {
  LVITEMW state{};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
  SendMessageW(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Each test starts with two rows, and the list has already read the control's layout.
class ColumnSettings : public ::testing::Test {
 protected:
  ColumnSettings() {
    host_.addRow(ActionType::RunExecutable, u"C:\\Tools\\probe.exe", kNow - kHour, u"first run");
    host_.addRow(ActionType::OpenFileOrFolder, u"C:\\Docs\\notes.txt", kNow - 2 * kHour);
    host_.list().readLayout();  // as the dialog's caller does
  }

  // A modeless dialog over the list's current layout (read from its control).
  HWND open(ColumnSettingsDialog& dialog) {
    const HWND handle = dialog.createModeless(host_.window());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_NE(handle, nullptr);
    return handle;
  }

  ActionListHost host_;
};

TEST_F(ColumnSettings, OpensWithEveryColumnInDisplayOrderTickedByWidth) {
  // The control's own state: "Full Path" hidden, "Description" moved to the front.
  host_.control().writeColumn(3, 0, 3, true);
  host_.control().writeColumn(1, 150, 0, true);
  host_.list().readLayout();
  ColumnSettingsDialog dialog(host_.list());
  const HWND handle = open(dialog);
  const HWND list = listOf(handle);

  EXPECT_EQ(listItems(list), (std::vector<std::wstring>{L"Description", L"Action Time", L"Filename", L"Full Path",
                                                        L"More Information", L"File Extension"}));
  // The tick follows the width: only the zero-width Full Path is unticked.
  EXPECT_EQ(listChecks(list), (std::vector<bool>{true, true, true, false, true, true}));
  // The first item starts selected, the width box shows its 150, and the box takes at most three
  // digits.
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
  EXPECT_EQ(itemText(handle, IDC_COLUMNS_WIDTH), L"150");
  EXPECT_EQ(SendDlgItemMessageW(handle, IDC_COLUMNS_WIDTH, EM_GETLIMITTEXT, 0, 0), 3);
  // The hidden column would come back at its default width.
  EXPECT_EQ(dialog.workingLayout()[3].width, 250);
}

TEST_F(ColumnSettings, HidingAColumnTakesItOutOfTheListAndItsExportsUntilItIsShownAgain) {
  // The full path text reaches the export only through the Full Path column, while probe.exe alone
  // still comes through Filename.
  const std::string before = host_.exportTabDelimited();
  ASSERT_NE(before.find("C:\\Tools\\probe.exe"), std::string::npos);
  ASSERT_NE(before.find("Full Path"), std::string::npos);

  ModalDriver hide([](HWND dialog) {
    const HWND list = listOf(dialog);
    const int item = indexOf(list, L"Full Path");
    selectItem(list, item);
    // Hide is enabled only for a ticked selection and Show only for an unticked one; the click
    // swaps them.
    EXPECT_TRUE(enabled(dialog, IDC_COLUMNS_HIDE));
    EXPECT_FALSE(enabled(dialog, IDC_COLUMNS_SHOW));
    click(dialog, IDC_COLUMNS_HIDE);
    EXPECT_EQ(listChecks(list)[static_cast<std::size_t>(item)], false);
    EXPECT_TRUE(enabled(dialog, IDC_COLUMNS_SHOW));
    EXPECT_FALSE(enabled(dialog, IDC_COLUMNS_HIDE));
    return IDOK;
  });
  const int focusBefore = host_.control().focusCalls;
  EXPECT_TRUE(runColumnSettings(host_.list(), host_.window()));
  EXPECT_TRUE(hide.ran());
  // Running the dialog to OK adds exactly one focus call on the list control.
  EXPECT_EQ(host_.control().focusCalls, focusBefore + 1);
  EXPECT_EQ(host_.control().width(3), 0);
  // Hiding writes width 0 but keeps the column's place, so the display order does not change.
  EXPECT_EQ(host_.control().displayOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // The visible columns are recomputed before being read; they now leave out column 3.
  host_.list().recomputeVisibleColumns();
  EXPECT_EQ(std::vector<int>(host_.list().visibleColumns().begin(), host_.list().visibleColumns().end()),
            (std::vector<int>{0, 1, 2, 4, 5}));
  const std::string hidden = host_.exportTabDelimited();
  EXPECT_EQ(hidden.find("C:\\Tools\\probe.exe"), std::string::npos);
  EXPECT_EQ(hidden.find("Full Path"), std::string::npos);
  EXPECT_NE(hidden.find("probe.exe"), std::string::npos);  // the file name column stays

  // Reopened, the column is unticked at its place; ticking it brings back its default width.
  ModalDriver show([](HWND dialog) {
    const HWND list = listOf(dialog);
    EXPECT_EQ(listItems(list), kDefaultOrder);
    EXPECT_EQ(listChecks(list), (std::vector<bool>{true, true, true, false, true, true}));
    selectItem(list, 3);
    // The hidden column shows its default width of 250, not the stored 0.
    EXPECT_EQ(itemText(dialog, IDC_COLUMNS_WIDTH), L"250");
    click(dialog, IDC_COLUMNS_SHOW);
    EXPECT_EQ(listChecks(list)[3], true);
    return IDOK;
  });
  EXPECT_TRUE(runColumnSettings(host_.list(), host_.window()));
  EXPECT_EQ(host_.control().width(3), 250);
  EXPECT_NE(host_.exportTabDelimited().find("C:\\Tools\\probe.exe"), std::string::npos);
}

TEST_F(ColumnSettings, MovesReorderTheListOnlyOnOk) {
  struct Case {
    int endWith;
    std::vector<int> order;
  };
  // Cancel runs first and leaves the default order, so the OK case starts from it and swaps the
  // first two columns.
  for (const Case& c : {Case{IDCANCEL, {0, 1, 2, 3, 4, 5}}, Case{IDOK, {1, 0, 2, 3, 4, 5}}}) {
    SCOPED_TRACE(c.endWith);
    ModalDriver move([&](HWND dialog) {
      const HWND list = listOf(dialog);
      selectItem(list, 1);  // "Description" to the top
      click(dialog, IDC_COLUMNS_MOVE_UP);
      EXPECT_EQ(listItems(list)[0], L"Description");
      return c.endWith;
    });
    EXPECT_EQ(runColumnSettings(host_.list(), host_.window()), c.endWith == IDOK);
    EXPECT_EQ(host_.control().displayOrder(), c.order);
  }
  // Moving changes only positions; both columns keep their default widths of 120 and 150.
  EXPECT_EQ(host_.control().width(0), 120);
  EXPECT_EQ(host_.control().width(1), 150);
  host_.list().recomputeVisibleColumns();
  EXPECT_EQ(host_.list().visibleColumns()[0], 1);
  const std::string text = host_.exportTabDelimited();
  // rfind at position 0 tests that the export begins with the new header order.
  EXPECT_EQ(text.rfind("Description\tAction Time\t", 0), 0u) << text;
}

TEST_F(ColumnSettings, MoveButtonsCarryTheItemItsSelectionAndItsCheckBox) {
  ColumnSettingsDialog dialog(host_.list());
  const HWND handle = open(dialog);
  const HWND list = listOf(handle);
  setChecked(list, 2, false);  // "Filename" unticked

  struct Step {
    int select;  // -1: keep the selection
    int button;
    std::vector<std::wstring> order;
    int selectedAfter;
    bool upEnabled, downEnabled;
  };
  // Filename at place 2 moves up to 1, then to 0. A third Move Up at the top changes nothing and
  // Up stays disabled. More Information moves from 4 to 5, where Down is disabled and a second
  // press does nothing. The selection follows the item each time.
  const Step steps[] = {
      {2, IDC_COLUMNS_MOVE_UP, {L"Action Time", L"Filename", L"Description", L"Full Path", L"More Information", L"File Extension"}, 1, true, true},
      {-1, IDC_COLUMNS_MOVE_UP, {L"Filename", L"Action Time", L"Description", L"Full Path", L"More Information", L"File Extension"}, 0, false, true},
      {-1, IDC_COLUMNS_MOVE_UP, {L"Filename", L"Action Time", L"Description", L"Full Path", L"More Information", L"File Extension"}, 0, false, true},
      {4, IDC_COLUMNS_MOVE_DOWN, {L"Filename", L"Action Time", L"Description", L"Full Path", L"File Extension", L"More Information"}, 5, true, false},
      {-1, IDC_COLUMNS_MOVE_DOWN, {L"Filename", L"Action Time", L"Description", L"Full Path", L"File Extension", L"More Information"}, 5, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.selectedAfter);
    if (step.select >= 0) selectItem(list, step.select);
    click(handle, step.button);
    EXPECT_EQ(listItems(list), step.order);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), step.selectedAfter);
    EXPECT_EQ(enabled(handle, IDC_COLUMNS_MOVE_UP), step.upEnabled);
    EXPECT_EQ(enabled(handle, IDC_COLUMNS_MOVE_DOWN), step.downEnabled);
  }
  EXPECT_EQ(listChecks(list), (std::vector<bool>{false, true, true, true, true, true}));  // moved with "Filename"

  // OK numbers the columns by their place in the list; the unticked one gets width 0.
  click(handle, IDOK);
  const listview::ColumnLayout& layout = dialog.workingLayout();
  // Each column, by original index, gets the place it ended at. For example, Filename (column 2)
  // is at place 0 and More Information (column 4) at place 5.
  const int expectedPositions[] = {1, 2, 0, 3, 5, 4};
  for (int column = 0; column < 6; ++column) EXPECT_EQ(layout[column].position, expectedPositions[column]) << column;
  // The unticked Filename is written with width 0, while the ticked Full Path keeps 250.
  EXPECT_EQ(layout[2].width, 0);
  EXPECT_EQ(layout[3].width, 250);
  DestroyWindow(handle);
}

TEST_F(ColumnSettings, TheWidthBoxSetsTheSelectedColumnOnlyToAWidthFrom1To999) {
  ColumnSettingsDialog dialog(host_.list());
  const HWND handle = open(dialog);
  const HWND list = listOf(handle);
  selectItem(list, 2);  // "Filename", 150 pixels
  struct Case {
    const wchar_t* typed;
    int width;
  };
  // The cases run in order. 80 is taken; 0 and an empty box are out of range and leave the last
  // good 80; 999 is the top of the range and 7 lies inside it.
  const Case cases[] = {{L"80", 80}, {L"0", 80}, {L"", 80}, {L"999", 999}, {L"7", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
    SetDlgItemTextW(handle, IDC_COLUMNS_WIDTH, c.typed);
    EXPECT_EQ(dialog.workingLayout()[2].width, c.width);
  }
  // Selecting another column shows its width and leaves the first one's alone.
  selectItem(list, 3);
  EXPECT_EQ(itemText(handle, IDC_COLUMNS_WIDTH), L"250");
  EXPECT_EQ(dialog.workingLayout()[2].width, 7);
  EXPECT_EQ(dialog.workingLayout()[3].width, 250);
  selectItem(list, 2);
  EXPECT_EQ(itemText(handle, IDC_COLUMNS_WIDTH), L"7");

  // The typed width reaches the control on OK; a ticked column left without a width gets 100.
  ModalDriver typed([](HWND dialog) {
    const HWND list = listOf(dialog);
    selectItem(list, 2);
    SetDlgItemTextW(dialog, IDC_COLUMNS_WIDTH, L"80");
    return IDOK;
  });
  // The modeless dialog is destroyed before the modal one opens over the same list.
  DestroyWindow(handle);
  EXPECT_TRUE(runColumnSettings(host_.list(), host_.window()));
  EXPECT_EQ(host_.control().width(2), 80);
}

TEST_F(ColumnSettings, DefaultRestoresOrderWidthsAndTicksButAppliesThemOnlyOnOk) {
  // Three changes from the defaults. Full Path is hidden at position 3, File Extension is narrowed
  // to 40 and moved to the front, and Filename is widened to 333 at position 2.
  host_.control().writeColumn(3, 0, 3, true);
  host_.control().writeColumn(5, 40, 0, true);
  host_.control().writeColumn(2, 333, 2, true);
  const std::vector<int> changedOrder = host_.control().displayOrder();

  // Cancel runs first, so its checks still see the changed layout. The OK run then applies the
  // defaults checked after the loop.
  for (const int endWith : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(endWith);
    ModalDriver defaults([&](HWND dialog) {
      const HWND list = listOf(dialog);
      EXPECT_NE(listItems(list), kDefaultOrder);
      click(dialog, IDC_COLUMNS_DEFAULT);
      EXPECT_EQ(listItems(list), kDefaultOrder);
      EXPECT_EQ(listChecks(list), std::vector<bool>(6, true));
      return endWith;
    });
    runColumnSettings(host_.list(), host_.window());
    if (endWith == IDCANCEL) {
      EXPECT_EQ(host_.control().displayOrder(), changedOrder);
      EXPECT_EQ(host_.control().width(3), 0);
      EXPECT_EQ(host_.control().width(2), 333);
    }
  }
  EXPECT_EQ(host_.control().displayOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Default widths by column index; Full Path gets 250 back after having been hidden.
  const int widths[] = {120, 150, 150, 250, 150, 120};
  for (int column = 0; column < 6; ++column) EXPECT_EQ(host_.control().width(column), widths[column]) << column;
}

TEST_F(ColumnSettings, ADoubleClickFlipsTheCheckBox) {
  ColumnSettingsDialog dialog(host_.list());
  const HWND handle = open(dialog);
  const HWND list = listOf(handle);
  // The double click reaches the dialog as an NM_DBLCLK notification built by hand, naming item 4
  // and sent as WM_NOTIFY.
  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = list;
  click.hdr.idFrom = IDC_COLUMNS_LIST;
  click.hdr.code = NM_DBLCLK;
  click.iItem = 4;
  SendMessageW(handle, WM_NOTIFY, IDC_COLUMNS_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(listChecks(list)[4], false);
  SendMessageW(handle, WM_NOTIFY, IDC_COLUMNS_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(listChecks(list)[4], true);
  click.iItem = -1;  // on no item: nothing
  SendMessageW(handle, WM_NOTIFY, IDC_COLUMNS_LIST, reinterpret_cast<LPARAM>(&click));
  // Item -1 changes nothing, so all six are ticked again after the two flips.
  EXPECT_EQ(listChecks(list), std::vector<bool>(6, true));
  DestroyWindow(handle);
}

}  // namespace
}  // namespace korvane::dialogs
