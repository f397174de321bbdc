// The quick filter bar under a real window: its three combo boxes and their item data, the
// exchange with its settings in both directions, the report to its parent once a change has
// been quiet for half a second (and only while the bar is shown), its layout, and the whole
// round from typing to the filtered list view.

#include "dialogs/QuickFilterBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resource.h"
#include "DialogsFixture.h"

namespace korvane::dialogs {
namespace {

using namespace fixture;

// A top-level window that records each kQuickFilterChanged it receives, with its tick count.
class BarParent {
 public:
  BarParent() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &BarParent::procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KorvaneQuickFilterParent";
    RegisterClassW(&windowClass);
    handle = CreateWindowExW(0, L"KorvaneQuickFilterParent", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900,
                             300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    current = this;
  }
  ~BarParent() {
    current = nullptr;
    DestroyWindow(handle);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kQuickFilterChanged && current != nullptr) {
      current->reports.push_back(GetTickCount());
      if (current->onReport) current->onReport();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND handle = nullptr;
  std::vector<DWORD> reports;
  std::function<void()> onReport;
  static inline BarParent* current = nullptr;
};

// Runs the thread's messages (timers included) for `milliseconds`, or until `done` holds.
void pump(DWORD milliseconds, const std::function<bool()>& done = {}) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done && done()) return;
    Sleep(5);
  }
}

std::wstring comboText(HWND combo, int index) {
  wchar_t text[256] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// The mode of a combo box's selected item, or -1 with none selected.
LRESULT selectedData(HWND combo) {
  const LRESULT selection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return selection == CB_ERR ? -1 : SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
}

// What the user does: a combo box's choice (the control reports it), a text typed.
void choose(HWND bar, int id, int index) {
  const HWND combo = GetDlgItem(bar, id);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(bar, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}
void type(HWND bar, const wchar_t* text) { SetDlgItemTextW(bar, IDC_QUICK_FILTER_TEXT, text); }

class QuickFilterBarTest : public ::testing::Test {
 protected:
  // Creates the bar on the parent from `settings_`, hidden as the main window creates it.
  HWND create() {
    const HWND handle = bar_.createModeless(parent_.handle);
    EXPECT_NE(handle, nullptr);
    return handle;
  }

  BarParent parent_;
  config::QuickFilterSettings settings_;
  QuickFilterBar bar_{settings_};
};

TEST_F(QuickFilterBarTest, ComboBoxesOfferTheOptionsWithTheirModesAsItemData) {
  const HWND bar = create();
  struct Expected {
    int id;
    std::vector<std::wstring> texts;
  } combos[] = {
      {IDC_QUICK_FILTER_MODE,
       {L"Find one string", L"Find multiple words (space-delimited list)",
        L"Find multiple strings (comma-delimited list)", L"Find records with all words (space-delimited list)",
        L"Find records with all strings (comma-delimited list)"}},
      {IDC_QUICK_FILTER_COLUMNS, {L"Search all columns", L"Search only visible columns"}},
      {IDC_QUICK_FILTER_SHOW, {L"Show only items match the filter", L"Hide items that match the filter"}},
  };
  for (const Expected& expected : combos) {
    SCOPED_TRACE(expected.id);
    const HWND combo = GetDlgItem(bar, expected.id);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(expected.texts.size()));
    for (int i = 0; i < static_cast<int>(expected.texts.size()); ++i) {
      EXPECT_EQ(comboText(combo, i), expected.texts[static_cast<std::size_t>(i)]);
      EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), i + 1);
    }
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), QuickFilterBar::kDroppedWidth);
  }
  EXPECT_EQ(bar_.editBox(), GetDlgItem(bar, IDC_QUICK_FILTER_TEXT));
}

TEST_F(QuickFilterBarTest, LoadsItsSettingsIntoTheControlsByValue) {
  struct Case {
    std::int32_t findMode, columnsMode, showHide;
    LRESULT mode, columns, show;  // item data selected, -1 for none
  } cases[] = {
      {1, 1, 1, 1, 1, 1},
      {4, 2, 2, 4, 2, 2},
      {5, 1, 2, 5, 1, 2},
      {0, 3, -1, -1, -1, -1},  // a mode no item has selects nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.findMode);
    settings_ = {u"chess, editor", c.columnsMode, c.findMode, c.showHide};
    QuickFilterBar bar(settings_);
    const HWND handle = bar.createModeless(parent_.handle);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(itemText(handle, IDC_QUICK_FILTER_TEXT), L"chess, editor");
    EXPECT_EQ(selectedData(GetDlgItem(handle, IDC_QUICK_FILTER_MODE)), c.mode);
    EXPECT_EQ(selectedData(GetDlgItem(handle, IDC_QUICK_FILTER_COLUMNS)), c.columns);
    EXPECT_EQ(selectedData(GetDlgItem(handle, IDC_QUICK_FILTER_SHOW)), c.show);
    EXPECT_FALSE(bar.changePending());  // loading is no change

    // Read back: the same modes, 0 where nothing is selected.
    bar.exchange(false);
    EXPECT_EQ(settings_.text, u"chess, editor");
    EXPECT_EQ(settings_.findMode, c.mode < 0 ? 0 : c.mode);
    EXPECT_EQ(settings_.columnsMode, c.columns < 0 ? 0 : c.columns);
    EXPECT_EQ(settings_.showHide, c.show < 0 ? 0 : c.show);
  }
}

TEST_F(QuickFilterBarTest, ReadsTheControlsIntoItsSettings) {
  const HWND bar = create();
  type(bar, L"report editor");
  choose(bar, IDC_QUICK_FILTER_MODE, 3);
  choose(bar, IDC_QUICK_FILTER_COLUMNS, 1);
  choose(bar, IDC_QUICK_FILTER_SHOW, 1);
  EXPECT_TRUE(bar_.changePending());
  EXPECT_EQ(settings_.text, u"");  // nothing is read before the change settles
  bar_.exchange(false);
  EXPECT_EQ(settings_.text, u"report editor");
  EXPECT_EQ(settings_.findMode, 4);
  EXPECT_EQ(settings_.columnsMode, 2);
  EXPECT_EQ(settings_.showHide, 2);

  // The edit box gives at most 4,094 characters.
  type(bar, std::wstring(5000, L'x').c_str());
  bar_.exchange(false);
  EXPECT_EQ(settings_.text, std::u16string(4094, u'x'));
}

TEST_F(QuickFilterBarTest, ReportsAChangeAfterHalfASecondOfQuiet) {
  const HWND bar = create();
  ShowWindow(bar, SW_SHOW);
  const DWORD typed = GetTickCount();
  type(bar, L"chess");
  pump(300);
  EXPECT_TRUE(parent_.reports.empty());
  pump(1500, [&] { return !parent_.reports.empty(); });
  ASSERT_EQ(parent_.reports.size(), 1u);
  const DWORD delay = parent_.reports[0] - typed;
  EXPECT_GT(delay, QuickFilterBar::kQuietTime);
  EXPECT_LT(delay, 900u);  // 500-600 ms, with room for a busy machine
  EXPECT_EQ(settings_.text, u"chess");
  EXPECT_FALSE(bar_.changePending());
  pump(400);
  EXPECT_EQ(parent_.reports.size(), 1u);  // one report per settled change

  // Each change starts the quiet period again: three quick choices give one report.
  const DWORD first = GetTickCount();
  choose(bar, IDC_QUICK_FILTER_MODE, 1);
  pump(250);
  choose(bar, IDC_QUICK_FILTER_SHOW, 1);
  pump(250);
  const DWORD last = GetTickCount();
  choose(bar, IDC_QUICK_FILTER_COLUMNS, 1);
  pump(1500, [&] { return parent_.reports.size() == 2; });
  pump(200);
  ASSERT_EQ(parent_.reports.size(), 2u);
  EXPECT_GT(parent_.reports[1] - last, QuickFilterBar::kQuietTime);
  EXPECT_GT(parent_.reports[1] - first, 900u);
  EXPECT_EQ(settings_.findMode, 2);
  EXPECT_EQ(settings_.showHide, 2);
  EXPECT_EQ(settings_.columnsMode, 2);
}

TEST_F(QuickFilterBarTest, OnlyAShownBarReports) {
  const HWND bar = create();  // never shown: no timer runs
  type(bar, L"chess");
  pump(800);
  EXPECT_TRUE(parent_.reports.empty());
  EXPECT_TRUE(bar_.changePending());

  ShowWindow(bar, SW_SHOW);  // the waiting change is reported once the bar is shown
  pump(1000, [&] { return !parent_.reports.empty(); });
  EXPECT_EQ(parent_.reports.size(), 1u);

  ShowWindow(bar, SW_HIDE);
  type(bar, L"editor");
  pump(800);
  EXPECT_EQ(parent_.reports.size(), 1u);
  EXPECT_EQ(settings_.text, u"chess");
}

TEST_F(QuickFilterBarTest, ATickReportsOnlyAfterTheQuietTime) {
  const HWND bar = create();
  EXPECT_FALSE(bar_.onTick(GetTickCount() + 10000));  // nothing changed
  type(bar, L"chess");
  const DWORD now = GetTickCount();
  EXPECT_FALSE(bar_.onTick(now));
  EXPECT_TRUE(parent_.reports.empty());
  EXPECT_TRUE(bar_.onTick(now + 2000));
  EXPECT_EQ(parent_.reports.size(), 1u);
  EXPECT_FALSE(bar_.onTick(now + 4000));
}

TEST_F(QuickFilterBarTest, EnterAndEscapeLeaveTheBarAlone) {
  const HWND bar = create();
  ShowWindow(bar, SW_SHOW);
  for (int id : {IDOK, IDCANCEL}) {
    SendMessageW(bar, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    pump(50);
    EXPECT_TRUE(IsWindow(bar));
    EXPECT_TRUE(IsWindowVisible(bar)) << id;
  }
}

TEST_F(QuickFilterBarTest, TheEditAndGroupStretchAndTheComboBoxesFollowTheRightEdge) {
  const HWND bar = create();
  ShowWindow(bar, SW_SHOW);
  const int ids[] = {IDC_QUICK_FILTER_TEXT, IDC_QUICK_FILTER_GROUP, IDC_QUICK_FILTER_MODE, IDC_QUICK_FILTER_COLUMNS,
                     IDC_QUICK_FILTER_SHOW};
  auto rects = [&] {
    std::vector<RECT> all;
    for (int id : ids) all.push_back(rectInParent(GetDlgItem(bar, id)));
    return all;
  };
  SetWindowPos(bar, nullptr, 0, 0, 900, 60, SWP_NOZORDER);
  const std::vector<RECT> wide = rects();
  SetWindowPos(bar, nullptr, 0, 0, 800, 60, SWP_NOZORDER);
  const std::vector<RECT> narrow = rects();
  for (int i = 0; i < 2; ++i) {  // edit and group: same left edge, 100 pixels narrower
    EXPECT_EQ(narrow[i].left, wide[i].left) << i;
    EXPECT_EQ(narrow[i].right, wide[i].right - 100) << i;
    EXPECT_EQ(narrow[i].top, wide[i].top) << i;
  }
  for (int i = 2; i < 5; ++i) {  // combo boxes: same size, 100 pixels to the left
    EXPECT_EQ(narrow[i].left, wide[i].left - 100) << i;
    EXPECT_EQ(narrow[i].right - narrow[i].left, wide[i].right - wide[i].left) << i;
    EXPECT_EQ(narrow[i].top, wide[i].top) << i;
  }
  EXPECT_EQ(bar_.groupBoxBottom(), narrow[1].bottom);
  EXPECT_GT(bar_.groupBoxBottom(), narrow[0].bottom);

  SetWindowPos(bar, nullptr, 0, 0, 20, 60, SWP_NOZORDER);  // narrower than the combo boxes
  const RECT edit = rectInParent(GetDlgItem(bar, IDC_QUICK_FILTER_TEXT));
  EXPECT_GE(edit.right, edit.left);
}

// From typing to the list view: the parent filters the list with the bar's settings when the
// bar reports, as the main window does.
TEST_F(QuickFilterBarTest, ATypedTextFiltersTheListOnceItSettles) {
  ActionListHost host;
  host.settings().useQuickFilter = 1;
  host.addRow(actions::ActionType::OpenFileOrFolder, u"C:\\Docs\\report.docx", kNow - 3 * kHour);
  host.addRow(actions::ActionType::SoftwareInstallation, u"C:\\Editor\\editor.exe", kNow - 2 * kHour, u"Text Editor");
  host.addRow(actions::ActionType::RunExecutable, u"D:\\Games\\chess.exe", kNow - kHour);
  ASSERT_EQ(host.control().itemCount(), 3);
  parent_.onReport = [&] {
    host.list().filterRows(bar_.settings());
    host.list().updateView();
  };

  const HWND bar = create();
  ShowWindow(bar, SW_SHOW);
  struct Step {
    const wchar_t* text;
    int findMode, showHide;  // combo box indexes
    std::vector<std::u16string> paths;  // the items left, in display order (newest first)
  } steps[] = {
      {L"chess", 0, 0, {u"D:\\Games\\chess.exe"}},
      {L"chess", 0, 1, {u"C:\\Editor\\editor.exe", u"C:\\Docs\\report.docx"}},
      {L"report editor", 1, 0, {u"C:\\Editor\\editor.exe", u"C:\\Docs\\report.docx"}},
      {L"exe text", 3, 0, {u"C:\\Editor\\editor.exe"}},
      {L"", 3, 0, {u"D:\\Games\\chess.exe", u"C:\\Editor\\editor.exe", u"C:\\Docs\\report.docx"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(&step - steps);
    const std::size_t before = parent_.reports.size();
    type(bar, step.text);
    choose(bar, IDC_QUICK_FILTER_MODE, step.findMode);
    choose(bar, IDC_QUICK_FILTER_SHOW, step.showHide);
    pump(1500, [&] { return parent_.reports.size() > before; });
    ASSERT_EQ(parent_.reports.size(), before + 1);
    std::vector<std::u16string> paths;
    for (int item = 0; item < host.control().itemCount(); ++item) paths.emplace_back(host.list().itemText(item, 3));
    EXPECT_EQ(paths, step.paths);
  }

  // Hiding "Full Path" and "Filename" in the control: searching only the visible columns no
  // longer finds "chess".
  type(bar, L"chess");
  choose(bar, IDC_QUICK_FILTER_MODE, 0);
  choose(bar, IDC_QUICK_FILTER_SHOW, 0);
  choose(bar, IDC_QUICK_FILTER_COLUMNS, 1);
  for (int column : {2, 3}) SendMessageW(host.control().handle(), LVM_SETCOLUMNWIDTH, column, 0);
  const std::size_t before = parent_.reports.size();
  pump(1500, [&] { return parent_.reports.size() > before; });
  EXPECT_EQ(host.control().itemCount(), 0);
}

}  // namespace
}  // namespace korvane::dialogs
