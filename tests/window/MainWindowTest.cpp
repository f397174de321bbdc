// The main window over the demonstration installation, driven through messages as a user's
// clicks and keys would drive it: status text, menu and button states, sorting by header
// clicks, the hidden key sequence, and placement and columns kept from one run to the next.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DemoImage.h"
#include "app/KeySequence.h"
#include "app/OfflineMode.h"
#include "base/StringOps.h"
#include "resource.h"
#include "testlib/DisplayCheck.h"
#include "testlib/TestFiles.h"
#include "window/MainWindow.h"
#include "window/MessageLoop.h"

namespace korvane::window {
namespace {

namespace fs = std::filesystem;
using korvane::testing::TempFolder;

// Copies each wchar_t into one char16_t; both are 16 bits on Windows.
std::u16string u16(const fs::path& path) {
  const std::wstring wide = path.wstring();
  return std::u16string(wide.begin(), wide.end());
}

// Runs the program's message loop for `milliseconds`.
void pump(MessageLoop& loop, int milliseconds) {
  // The end time wraps like GetTickCount itself: with end 0x10 just past a wrap and a current tick
  // of 0xFFFFFFF0, the difference 0xFFFFFFE0 read as LONG is -32, so the loop keeps pumping until
  // the tick passes end.
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  MSG message;
  do {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT ends the pumping early, and it has already been taken off the queue.
      if (message.message == WM_QUIT) return;
      // Like the program's own loop, keys go first to preTranslate (accelerators and the key
      // sequence); a message it consumes is neither translated nor dispatched.
      if (loop.preTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // The short sleep keeps the loop from spinning while it waits for timers and posted messages.
    Sleep(5);
  } while (static_cast<LONG>(GetTickCount() - end) < 0);
}

std::wstring statusText(HWND statusBar, int part = 0) {
  wchar_t text[512] = {};
  SendMessageW(statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring cellText(HWND list, int item, int column) {
  wchar_t text[1024] = {};
  LVITEMW record{};
  record.iSubItem = column;
  record.pszText = text;
  record.cchTextMax = 1024;
  SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&record));
  return text;
}

// A command counts as enabled only when neither the grey flag nor the disabled flag is set.
bool menuEnabled(HWND window, UINT command) {
  return (GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}
bool menuChecked(HWND window, UINT command) {
  return (GetMenuState(GetMenu(window), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
bool buttonEnabled(HWND toolbar, UINT command) { return SendMessageW(toolbar, TB_ISBUTTONENABLED, command, 0) != 0; }

// Changes only the Shift entry of the thread's keyboard state, so a header click sent afterwards
// sees Shift held; every other key keeps its state.
void setShift(bool down) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// Builds the LVN_COLUMNCLICK notification the list would send and delivers it to the main window
// directly, as a click on the header would; iItem -1 because no row is involved.
void clickHeader(MainWindow& window, int column) {
  NMLISTVIEW click{};
  click.hdr.hwndFrom = window.listControl();
  click.hdr.idFrom = kListId;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  SendMessageW(window.handle(), WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&click));
}

// One installation for every test; each test starts its own window (and configuration).
class MainWindowTest : public ::testing::Test {
 protected:
  // The demonstration installation is written once for the whole suite, since every test only
  // reads it.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    demo::writeDemoImage(folder_->path() / "installation", demo::currentFileTime());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Starts the window as `korvane /source <installation> /cfg <configuration>` would.
  void start(const std::string& configName = "korvane.cfg") {
    configuration_ = folder_->path() / configName;
    line_ = std::make_unique<CommandLine>();
    // Both paths are quoted so that folder names with spaces still parse as one argument.
    line_->parse(u"/source \"" + u16(folder_->path() / "installation") + u"\" /cfg \"" + u16(configuration_) + u"\"");
    std::string error;
    ASSERT_TRUE(app::installImagePlatform(app::offlineOptionsOf(*line_), u16(folder_->path() / "korvane.exe"), error))
        << error;
    // The configuration file comes from the same parsed options, so each test's chosen name
    // decides where settings are read and saved.
    window_ = std::make_unique<MainWindow>(*line_, app::configurationFileOf(app::offlineOptionsOf(*line_)));
    ASSERT_NE(window_->create(), nullptr);
    ShowWindow(window_->handle(), window_->initialShowCommand());
    UpdateWindow(window_->handle());
    loop_ = std::make_unique<MessageLoop>(
        *window_, LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS)),
        [sequence = app::KeySequence()](std::uint32_t key, bool ctrl, bool shift, bool alt) mutable {
          return sequence.step(key, ctrl, shift, alt);
        });
    // 300 ms of pumping lets loading, layout and the first paint finish before the test looks at
    // the window.
    pump(*loop_, 300);
  }
  void stop() {
    // Destroying the window first and pumping afterwards lets the messages sent during destruction
    // run while the loop still exists.
    if (window_ && window_->handle() != nullptr) DestroyWindow(window_->handle());
    if (loop_) pump(*loop_, 50);
    // The loop is released before the window because it was built over *window_.
    loop_.reset();
    window_.reset();
  }
  void TearDown() override { stop(); }

  void selectItems(std::initializer_list<int> items) {
    // Selection starts from nothing, so each case gets exactly the items listed.
    window_->list().deselectAll();
    for (const int item : items) window_->list().setItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    // The pause lets the selection notifications update the status bar, menus and toolbar before
    // they are checked.
    pump(*loop_, 100);
  }

  static TempFolder* folder_;
  fs::path configuration_;
  std::unique_ptr<CommandLine> line_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<MessageLoop> loop_;
};

TempFolder* MainWindowTest::folder_ = nullptr;

TEST_F(MainWindowTest, LoadsEveryRowAndCountsThemInTheStatusBar) {
  start();
  // The demonstration installation gives 131 rows.
  EXPECT_EQ(window_->list().itemCount(), 131);
  EXPECT_EQ(statusText(window_->statusBar()), L"131 item(s)");
  // Newest first, as the list starts without a configuration.
  const HWND list = window_->listControl();
  EXPECT_FALSE(cellText(list, 0, 1).empty());
  EXPECT_EQ(window_->list().primarySortKey().value, listview::SortKey::of(0, true).value);
}

TEST_F(MainWindowTest, MenuAndButtonStatesFollowTheSelection) {
  start();
  struct Case {
    std::initializer_list<int> selected;
    bool one, any;
    const wchar_t* status;
  };
  // one means exactly one item is selected and any means at least one; the status adds the
  // selected count only when there is a selection.
  const Case cases[] = {
      {{}, false, false, L"131 item(s)"},
      {{3}, true, true, L"131 item(s), 1 Selected"},
      {{3, 4}, false, true, L"131 item(s), 2 Selected"},
  };
  const HWND main = window_->handle(), toolbar = window_->toolbar();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.selected.size() << " selected");
    selectItems(c.selected);
    EXPECT_EQ(statusText(window_->statusBar()), c.status);
    EXPECT_EQ(menuEnabled(main, IDM_PROPERTIES), c.one);
    EXPECT_EQ(menuEnabled(main, IDM_OPEN_FOLDER), c.one);
    EXPECT_EQ(buttonEnabled(toolbar, IDM_PROPERTIES), c.one);
    for (const UINT command : {IDM_SAVE_SELECTED, IDM_COPY_SELECTED, IDM_COPY_FILES_LIST, IDM_HTML_SELECTED})
      EXPECT_EQ(menuEnabled(main, command), c.any) << command;
    EXPECT_EQ(buttonEnabled(toolbar, IDM_SAVE_SELECTED), c.any);
    EXPECT_EQ(buttonEnabled(toolbar, IDM_COPY_SELECTED), c.any);
    // A full list: Find, Auto Size Columns and the full HTML report are always there.
    EXPECT_TRUE(menuEnabled(main, IDM_FIND));
    EXPECT_TRUE(buttonEnabled(toolbar, IDM_FIND));
    EXPECT_TRUE(menuEnabled(main, IDM_AUTO_SIZE_COLUMNS));
    EXPECT_TRUE(menuEnabled(main, IDM_HTML_ALL));
  }
}

TEST_F(MainWindowTest, OptionsSwitchTheirMarksAtOnce) {
  start();
  const HWND main = window_->handle();
  EXPECT_TRUE(menuChecked(main, IDM_SHOW_TOOLTIPS));
  EXPECT_TRUE(menuChecked(main, IDM_READ_ARCHIVE_LOGS));
  EXPECT_FALSE(menuChecked(main, IDM_GRID_LINES));
  // wParam is the bare command id, so the high word is 0, as for a menu click.
  SendMessageW(main, WM_COMMAND, IDM_GRID_LINES, 0);
  EXPECT_TRUE(menuChecked(main, IDM_GRID_LINES));
  EXPECT_NE(SendMessageW(window_->listControl(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_GRIDLINES, 0);
  // Archive logs: the mark moves now, the rows only after a Refresh.
  SendMessageW(main, WM_COMMAND, IDM_READ_ARCHIVE_LOGS, 0);
  EXPECT_FALSE(menuChecked(main, IDM_READ_ARCHIVE_LOGS));
  // The option is stored off at once, although the rows keep their contents until a Refresh.
  EXPECT_EQ(window_->settings().readArchiveFiles, 0);
  // The encoding's radio mark moves at once.
  SendMessageW(main, WM_COMMAND, IDM_ENCODING_UTF8, 0);
  const HMENU encodings = GetSubMenu(GetSubMenu(GetMenu(main), 3), 0);
  EXPECT_NE(GetMenuState(encodings, IDM_ENCODING_UTF8, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(encodings, IDM_ENCODING_DEFAULT, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(window_->settings().saveFileEncoding, 3);
  // GMT: the times are shown again in GMT instead of the installation's own zone (Central
  // European in the demonstration); the option and the mark change.
  SendMessageW(main, WM_COMMAND, IDM_TIME_IN_GMT, 0);
  EXPECT_TRUE(menuChecked(main, IDM_TIME_IN_GMT));
}

TEST_F(MainWindowTest, HeaderClicksSortAndShiftClicksAddKeys) {
  start();
  const HWND list = window_->listControl();
  const int count = window_->list().itemCount();
  const auto column = [&](int c) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < count; ++i) texts.push_back(cellText(list, i, c));
    return texts;
  };
  const auto headerFormat = [&](int c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    SendMessageW(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
    return item;
  };
  // _wcsicmp ignores case, the order the list is expected to sort in.
  const auto noCaseLess = [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; };

  setShift(false);
  clickHeader(*window_, 1);  // Description, A to Z
  std::vector<std::wstring> descriptions = column(1);
  EXPECT_TRUE(std::is_sorted(descriptions.begin(), descriptions.end(), noCaseLess));
  // The clicked column alone shows the sort image, index 0 for ascending; column 0 shows none.
  EXPECT_NE(headerFormat(1).fmt & HDF_IMAGE, 0);
  EXPECT_EQ(headerFormat(1).iImage, 0);
  EXPECT_EQ(headerFormat(0).fmt & HDF_IMAGE, 0);

  clickHeader(*window_, 1);  // again: Z to A, with the descending mark
  descriptions = column(1);
  // Sorted when read backwards, so the column now runs Z to A.
  EXPECT_TRUE(std::is_sorted(descriptions.rbegin(), descriptions.rend(), noCaseLess));
  EXPECT_EQ(headerFormat(1).iImage, 1);

  // Shift-click on Filename: descriptions keep their order; the primary mark stays.
  setShift(true);
  clickHeader(*window_, 2);
  setShift(false);
  // The same order as before: a secondary key only orders rows whose descriptions are equal.
  EXPECT_EQ(column(1), descriptions);
  EXPECT_EQ(window_->list().secondarySortKeys().size(), 1u);
  EXPECT_EQ(headerFormat(1).iImage, 1);
  EXPECT_EQ(headerFormat(2).fmt & HDF_IMAGE, 0);

  // A plain click drops the secondary key.
  clickHeader(*window_, 3);
  EXPECT_TRUE(window_->list().secondarySortKeys().empty());
  const std::vector<std::wstring> paths = column(3);
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end(), noCaseLess));
}

TEST_F(MainWindowTest, TheHiddenKeySequenceSwitchesGradientRows) {
  start();
  // Replaces the whole keyboard state with only the chosen modifiers and hands the WM_KEYDOWN to
  // preTranslate directly, bypassing the queue.
  const auto press = [&](WORD key, bool ctrl, bool shift, bool alt) {
    BYTE keys[256] = {};
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG message{window_->listControl(), WM_KEYDOWN, key, 0, GetTickCount(), {}};
    loop_->preTranslate(message);
  };
  press('C', true, true, false);
  press('L', true, true, false);
  press('R', true, true, false);
  // Ctrl+Shift with C, L, R in that order sets the row colour mode.
  EXPECT_EQ(window_->settings().rowColourMode, 2000);
  // C, X, L, R and C, L, Alt+R do nothing.
  for (const WORD key : {'C', 'X', 'L', 'R'}) press(key, true, true, false);
  press('C', true, true, false);
  press('L', true, true, false);
  press('R', true, true, true);
  EXPECT_EQ(window_->settings().rowColourMode, 2000);
  // The plain sequence once more switches the mode back to 0.
  for (const WORD key : {'C', 'L', 'R'}) press(key, true, true, false);
  EXPECT_EQ(window_->settings().rowColourMode, 0);
  // Clears every modifier from the keyboard state, so later tests do not start with Ctrl or Shift
  // held.
  press(0, false, false, false);
}

TEST_F(MainWindowTest, PlacementAndColumnsAreSavedAtExitAndRestored) {
  start("placement.cfg");
  SetWindowPos(window_->handle(), nullptr, 40, 50, 700, 520, SWP_NOZORDER);
  SendMessageW(window_->listControl(), LVM_SETCOLUMNWIDTH, 2, 222);
  SendMessageW(window_->handle(), WM_COMMAND, IDM_GRID_LINES, 0);
  clickHeader(*window_, 2);
  // stop() destroys the window, which writes the configuration that is read just below.
  stop();

  std::ifstream file(configuration_);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[General]"), std::string::npos);
  EXPECT_NE(text.find("ShowGridLines=1"), std::string::npos);
  EXPECT_NE(text.find("WinPos=2C 00 00 00"), std::string::npos);
  // The newline after 2 makes sure the saved value is exactly 2 and not a longer number that
  // starts with 2.
  EXPECT_NE(text.find("Sort=2\n"), std::string::npos) << text;
  // ShowGridLines must be written before WinPos in the file.
  EXPECT_LT(text.find("ShowGridLines"), text.find("WinPos"));

  // A fresh window on the same configuration must bring back the position, size, column width,
  // sort key and grid lines set above.
  start("placement.cfg");
  RECT box{};
  GetWindowRect(window_->handle(), &box);
  EXPECT_EQ(box.left, 40);
  EXPECT_EQ(box.top, 50);
  EXPECT_EQ(box.right - box.left, 700);
  EXPECT_EQ(box.bottom - box.top, 520);
  EXPECT_EQ(SendMessageW(window_->listControl(), LVM_GETCOLUMNWIDTH, 2, 0), 222);
  EXPECT_EQ(window_->list().primarySortKey().value, 2u);
  EXPECT_TRUE(menuChecked(window_->handle(), IDM_GRID_LINES));
}

TEST_F(MainWindowTest, TheEndOfTheSessionSavesOnceAndTheWindowsEndDoesNotSaveAgain) {
  start("session.cfg");
  SendMessageW(window_->handle(), WM_COMMAND, IDM_ODD_EVEN_ROWS, 0);
  // The end of the session writes the configuration there and then.
  SendMessageW(window_->handle(), WM_QUERYENDSESSION, 0, 0);
  const auto savedFlag = [&] {
    return GetPrivateProfileIntW(L"General", L"MarkOddEvenRows", -1, configuration_.wstring().c_str());
  };
  EXPECT_EQ(savedFlag(), 1);
  // A change after the save is not written when the window goes.
  window_->settings().markOddEvenRows = 0;
  stop();
  // Still 1: the setting changed after that save is not written when the window is destroyed.
  EXPECT_EQ(savedFlag(), 1);
}

TEST_F(MainWindowTest, TheQuickFilterBarFiltersAfterAPauseAndMakesRoomForItself) {
  start("filter.cfg");
  const HWND main = window_->handle(), list = window_->listControl();
  const auto listTop = [&] {
    RECT box{};
    GetWindowRect(list, &box);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&box), 2);
    return static_cast<int>(box.top);
  };
  RECT toolbarBox{};
  GetWindowRect(window_->toolbar(), &toolbarBox);
  // The list is expected to start one pixel below the toolbar's height.
  const int toolbarBand = toolbarBox.bottom - toolbarBox.top + 1;
  EXPECT_EQ(listTop(), toolbarBand);
  ASSERT_NE(window_->quickFilterBarWindow(), nullptr);
  EXPECT_FALSE(IsWindowVisible(window_->quickFilterBarWindow()));

  SendMessageW(main, WM_COMMAND, IDM_QUICK_FILTER, 0);
  const HWND bar = window_->quickFilterBarWindow();
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_TRUE(menuChecked(main, IDM_QUICK_FILTER));
  RECT group{};
  GetWindowRect(GetDlgItem(bar, IDC_QUICK_FILTER_GROUP), &group);
  MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&group), 2);
  // With the bar shown the list moves down by the bottom of the bar's group box plus 6 pixels.
  EXPECT_EQ(listTop(), toolbarBand + group.bottom + 6);
  // Showing the bar puts the keyboard focus in its text box.
  EXPECT_EQ(GetFocus(), GetDlgItem(bar, IDC_QUICK_FILTER_TEXT));

  // Rows holding the text in any cell, counted from the list's own texts.
  const auto rowsContaining = [&](const std::u16string& text) {
    actions::ActionListView& rows = window_->list();
    int count = 0;
    std::u16string scratch;
    for (int r = 0; r < rows.rowCount(); ++r)
      for (int c = 0; c < rows.columnCount(); ++c) {
        const std::u16string_view cell = rows.getText(rows.row(r), c, scratch);
        if (findTextNoCase(cell, text) >= 0) {
          ++count;
          break;
        }
      }
    return count;
  };
  const int screens = rowsContaining(u"blue screen");
  ASSERT_GT(screens, 0);
  SetDlgItemTextW(bar, IDC_QUICK_FILTER_TEXT, L"blue screen");
  pump(*loop_, 100);
  // Still every row after 100 ms: the filter waits for a pause in typing.
  EXPECT_EQ(window_->list().itemCount(), 131);  // not before half a second of quiet
  pump(*loop_, 700);
  EXPECT_EQ(window_->list().itemCount(), screens);
  EXPECT_EQ(statusText(window_->statusBar()), std::to_wstring(screens) + L" item(s)");
  EXPECT_EQ(cellText(list, 0, 1), L"Blue Screen");

  // Hide the matching rows instead.
  const HWND showHide = GetDlgItem(bar, IDC_QUICK_FILTER_SHOW);
  // The entry is found by its item data, not by its position; CB_SETCURSEL sends no notification,
  // so CBN_SELCHANGE is sent by hand below.
  for (int i = 0; i < SendMessageW(showHide, CB_GETCOUNT, 0, 0); ++i)
    if (SendMessageW(showHide, CB_GETITEMDATA, i, 0) == 2) SendMessageW(showHide, CB_SETCURSEL, i, 0);
  SendMessageW(bar, WM_COMMAND, MAKEWPARAM(IDC_QUICK_FILTER_SHOW, CBN_SELCHANGE), reinterpret_cast<LPARAM>(showHide));
  pump(*loop_, 800);
  EXPECT_EQ(window_->list().itemCount(), 131 - screens);

  // Nothing left: the commands that need items are off.
  SetDlgItemTextW(bar, IDC_QUICK_FILTER_TEXT, L"");
  pump(*loop_, 800);
  // An empty filter text keeps every row, whatever the show mode.
  EXPECT_EQ(window_->list().itemCount(), 131);  // an empty text shows every row
  for (int i = 0; i < SendMessageW(showHide, CB_GETCOUNT, 0, 0); ++i)
    if (SendMessageW(showHide, CB_GETITEMDATA, i, 0) == 1) SendMessageW(showHide, CB_SETCURSEL, i, 0);
  SendMessageW(bar, WM_COMMAND, MAKEWPARAM(IDC_QUICK_FILTER_SHOW, CBN_SELCHANGE), reinterpret_cast<LPARAM>(showHide));
  SetDlgItemTextW(bar, IDC_QUICK_FILTER_TEXT, L"no row holds this text");
  pump(*loop_, 800);
  EXPECT_EQ(window_->list().itemCount(), 0);
  // kReload loads the rows again but keeps the filter, so the list stays empty and the menu and
  // button states are set for an empty list.
  SendMessageW(main, kReload, 0, 0);  // a reload keeps filtering, and refreshes the menu states
  EXPECT_EQ(window_->list().itemCount(), 0);
  EXPECT_FALSE(menuEnabled(main, IDM_FIND));
  EXPECT_FALSE(buttonEnabled(window_->toolbar(), IDM_FIND));
  EXPECT_FALSE(menuEnabled(main, IDM_AUTO_SIZE_COLUMNS));
  EXPECT_FALSE(menuEnabled(main, IDM_HTML_ALL));

  // Off again: every row, the bar hidden, the list back under the toolbar.
  SendMessageW(main, WM_COMMAND, IDM_QUICK_FILTER, 0);
  // Turning the bar off shows every row at once, with no pause.
  EXPECT_EQ(window_->list().itemCount(), 131);
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_EQ(listTop(), toolbarBand);
  stop();
  // The bar's text was kept for the next run.
  wchar_t saved[128] = {};
  GetPrivateProfileStringW(L"General", L"QuickFilterString", L"", saved, 128, configuration_.wstring().c_str());
  EXPECT_STREQ(saved, L"no row holds this text");
}

TEST_F(MainWindowTest, FindNextSelectsTheNextMatchingRowAndWraps) {
  start();
  const HWND main = window_->handle(), list = window_->listControl();
  SendMessageW(main, WM_COMMAND, IDM_FIND, 0);
  pump(*loop_, 100);
  ASSERT_NE(window_->findDialogWindow(), nullptr);
  const HWND dialog = window_->findDialogWindow();
  SendMessageW(main, WM_COMMAND, IDM_FIND, 0);  // open already: no second dialog
  EXPECT_EQ(window_->findDialogWindow(), dialog);

  wchar_t text[64] = L"Blue Screen";
  FINDREPLACEW record{};
  record.lStructSize = sizeof record;
  record.hwndOwner = main;
  record.lpstrFindWhat = text;
  record.wFindWhatLen = 64;
  // Find dialog notifications come as this registered message, which the main window receives.
  const UINT findMessage = RegisterWindowMessageW(L"commdlg_FindReplace");
  // FR_DOWN searches downwards and 0 upwards; the answer is the first selected item after the
  // search.
  const auto findNext = [&](DWORD direction) {
    record.Flags = FR_FINDNEXT | direction;
    SendMessageW(main, findMessage, 0, reinterpret_cast<LPARAM>(&record));
    return window_->list().firstSelectedItem();
  };
  const int first = findNext(FR_DOWN);
  ASSERT_GE(first, 0);
  EXPECT_EQ(cellText(list, first, 1), L"Blue Screen");
  const int second = findNext(FR_DOWN);
  EXPECT_GT(second, first);
  EXPECT_EQ(cellText(list, second, 1), L"Blue Screen");
  EXPECT_EQ(window_->list().selectedCount(), 1);
  EXPECT_EQ(findNext(0), first);          // up again
  // Upwards from the first match wraps round to the last match in the list, which is second.
  EXPECT_EQ(findNext(0), second);         // and round from the top to the last match
  // FR_DIALOGTERM is the notification of the dialog closing; the window forgets the dialog, and
  // the test then destroys the dialog window itself.
  record.Flags = FR_DIALOGTERM;
  SendMessageW(main, findMessage, 0, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(window_->findDialogWindow(), nullptr);
  DestroyWindow(dialog);
}

// The window's pixels as a 24-bit BMP file.
bool saveScreenshot(HWND window, const fs::path& file) {
  RECT box{};
  GetWindowRect(window, &box);
  const int width = box.right - box.left, height = box.bottom - box.top;
  // Copies from the screen, so the picture holds what is visible at the window's place, anything
  // on top of it included.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
  // The bitmap is taken out of the memory DC before GetDIBits, which requires that it is not
  // selected into a DC.
  SelectObject(memory, previous);
  // A positive height asks for bottom-up rows, the order a BMP file stores.
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Rows are padded to a multiple of 4 bytes: a width of 961 needs 2883 bytes, stored in 2884.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER fileHeader{};
  // The BMP file signature, the characters B then M.
  fileHeader.bfType = 0x4D42;
  fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(pixels.size());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  return static_cast<bool>(out);
}

// A picture of the main window over the demonstration installation, kept with the test output
// (main-window.bmp in the test's working folder) for the record and the README.
TEST_F(MainWindowTest, TheListAndTheToolbarAnswerTheirOwnNotifications) {
  start("notifications.cfg");
  const HWND main = window_->handle(), list = window_->listControl();
  // Type-ahead search: the owner-data list asks the window (LVN_ODFINDITEMW), which answers
  // with a row with the text, or -1 for a text no row has.
  std::wstring wanted;  // a row's first cell, past the first rows
  // The search starts at row 60, so the match cannot be found merely by its position at the top of
  // the list.
  for (int item = 60; item < window_->list().itemCount() && wanted.empty(); ++item) wanted = cellText(list, item, 0);
  ASSERT_FALSE(wanted.empty());
  const auto find = [&](const std::wstring& text) {
    NMLVFINDITEMW request{};
    request.hdr.hwndFrom = list;
    request.hdr.idFrom = kListId;
    request.hdr.code = LVN_ODFINDITEMW;
    // LVFI_WRAP lets the search carry on from the top when it reaches the end.
    request.lvfi.flags = LVFI_STRING | LVFI_WRAP;
    request.lvfi.psz = text.c_str();
    return static_cast<int>(SendMessageW(main, WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&request)));
  };
  const int found = find(wanted);
  ASSERT_GE(found, 0);
  const int columns = static_cast<int>(
      SendMessageW(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
  bool has = false;
  // The found row only has to hold the text in one of its columns, compared without regard to
  // case.
  for (int column = 0; column < columns && !has; ++column)
    has = _wcsicmp(cellText(list, found, column).c_str(), wanted.c_str()) == 0;
  EXPECT_TRUE(has) << found;
  EXPECT_EQ(find(L"no row begins like this"), -1);

  // The toolbar's tooltips show the menu bar's text of the button's command; a tooltip that is
  // not the toolbar's is left alone.
  wchar_t menuText[80] = {};
  ASSERT_GT(GetMenuStringW(GetMenu(main), IDM_REFRESH, menuText, 80, MF_BYCOMMAND), 0);
  const auto tooltip = [&](HWND from) {
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = from;
    info.hdr.idFrom = IDM_REFRESH;
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(main, WM_NOTIFY, IDM_REFRESH, reinterpret_cast<LPARAM>(&info));
    return std::wstring(info.szText);
  };
  // A notification from the toolbar's own tooltip control gets the menu text of the command.
  EXPECT_EQ(tooltip(reinterpret_cast<HWND>(SendMessageW(window_->toolbar(), TB_GETTOOLTIPS, 0, 0))), menuText);
  // From any other window the answer stays empty.
  EXPECT_EQ(tooltip(list), L"");
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindow) {
  start("screenshot.cfg");
  SetWindowPos(window_->handle(), HWND_TOP, 0, 0, 960, 600, 0);
  SetForegroundWindow(window_->handle());
  SendMessageW(window_->handle(), WM_COMMAND, IDM_GRID_LINES, 0);
  SendMessageW(window_->handle(), WM_COMMAND, IDM_AUTO_SIZE_COLUMNS, 0);
  selectItems({2});
  window_->list().focus();
  pump(*loop_, 400);
  const fs::path file = fs::current_path() / "main-window.bmp";
  ASSERT_TRUE(saveScreenshot(window_->handle(), file));
  // 3 bytes per pixel for 960 by 600 plus the headers exceeds 960 * 600 bytes.
  EXPECT_GT(fs::file_size(file), 960u * 600u);
  std::printf("screenshot: %s\n", file.string().c_str());
}

TEST(MainWindowParts, StatusLinkAndReportPath) {
  EXPECT_FALSE(statusLinkLabel().empty());
  EXPECT_EQ(statusLinkAddress().rfind(L"https://", 0), 0u);
  TempFolder folder;
  const std::wstring programFolder = folder.path().wstring();
  // An existing program folder takes the report; a missing one sends it to the temporary folder
  // given.
  EXPECT_EQ(reportFilePath(programFolder, L"C:\\temp\\"), programFolder + L"\\report.html");
  EXPECT_EQ(reportFilePath(L"Q:\\no such folder", L"C:\\temp\\"), L"C:\\temp\\report.html");
  // A folder whose path leaves no room for the name gives no report path.
  EXPECT_EQ(reportFilePath(L"Q:\\missing", L"C:\\" + std::wstring(248, L'x')), L"");
}

TEST(MainWindowParts, OpenFolderOpensTheFolderOrTheOneAFileIsIn) {
  TempFolder folder;
  folder.write("Reports/q1.txt", std::string("x"));
  const std::wstring reports = (folder.path() / "Reports").wstring();
  EXPECT_EQ(folderToOpen(reports), reports);  // an existing folder: itself
  EXPECT_EQ(folderToOpen(reports + L"\\q1.txt"), reports);  // a file: the folder it is in
  // Only the text is cut at its last backslash, so the folder need not exist.
  EXPECT_EQ(folderToOpen(L"Q:\\gone\\deleted.docx"), L"Q:\\gone");  // whether or not it exists
  EXPECT_EQ(folderToOpen(L"notes.txt"), L"");  // no backslash: the empty text
}

TEST(MainWindowParts, SavedPositionsOffTheScreenOrTooSmallAreNotApplied) {
  // A 1280 by 1024 screen at the origin for every case.
  const ScreenArea screen{0, 0, 1280, 1024};
  struct Case {
    RECT normal;
    UINT show;
    bool applied;
  } const cases[] = {
      {{100, 100, 740, 580}, 1, true},
      {{100, 100, 740, 580}, 2, true},   // saved while minimised: put back as a normal window
      {{100, 100, 740, 580}, 0, false},  // nothing was read
      {{-900, 100, 5, 580}, 1, false},   // right edge at the screen's left edge + 5
      {{100, 100, 120, 580}, 1, false},  // 20 pixels wide
      {{100, 100, 740, 120}, 1, false},
      {{1265, 100, 1900, 580}, 1, false},
      {{100, 1010, 740, 1500}, 1, false},
      {{100, -10, 740, 580}, 1, true},
      {{100, -11, 740, 580}, 1, false},
  };
  // The cases pin the limits: a top of -10 is still applied, -11 is not, and a show value of 0
  // never applies the saved position.
  for (const Case& c : cases)
    EXPECT_EQ(placementFits(c.normal, c.show, screen), c.applied)
        << c.normal.left << "," << c.normal.top << "," << c.normal.right << "," << c.normal.bottom << " show " << c.show;
}

}  // namespace
}  // namespace korvane::window
