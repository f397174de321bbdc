// The system's find dialog over the list: opened once with the remembered text and the
// direction down, its Find Next turned into the list's query (the list then selects the next
// match in a real list view, wrapping both ways), and forgotten when it closes.

#include "dialogs/FindDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "DialogsFixture.h"

namespace korvane::dialogs {
namespace {

using namespace fixture;

// The find dialog's controls.
constexpr int kFindText = 0x480;  // edt1
constexpr int kUp = 0x420;        // rad1
constexpr int kDown = 0x421;      // rad2
constexpr int kMatchCase = 0x411; // chx2

// The dialog's owner: keeps the flags and query of every find message.
class FindOwner {
 public:
  FindOwner() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &FindOwner::procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KorvaneFindOwner";
    RegisterClassW(&windowClass);
    handle = CreateWindowExW(0, L"KorvaneFindOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    current = this;
  }
  ~FindOwner() {
    current = nullptr;
    DestroyWindow(handle);
  }
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == FindDialog::findMessage() && current != nullptr) {
      const auto& record = *reinterpret_cast<const FINDREPLACEW*>(lParam);
      current->flags.push_back(record.Flags);
      current->queries.push_back(FindDialog::queryOf(record));
      if (current->onFind) current->onFind(record);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND handle = nullptr;
  std::vector<DWORD> flags;
  std::vector<listview::FindQuery> queries;
  std::function<void(const FINDREPLACEW&)> onFind;
  static inline FindOwner* current = nullptr;
};

void pump(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
}

TEST(FindDialogQuery, FlagsAndTextOfTheRecord) {
  wchar_t text[FindDialog::kBufferSize] = L"chess";
  FINDREPLACEW record{};
  record.lpstrFindWhat = text;
  record.wFindWhatLen = 255;
  struct Case {
    DWORD flags;
    bool down, matchCase, wholeWord;
  } cases[] = {
      {FR_FINDNEXT | FR_DOWN, true, false, false},
      {FR_FINDNEXT, false, false, false},
      {FR_FINDNEXT | FR_MATCHCASE, false, true, false},
      {FR_FINDNEXT | FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, true, true, true},
  };
  for (const Case& c : cases) {
    record.Flags = c.flags;
    const listview::FindQuery query = FindDialog::queryOf(record);
    EXPECT_EQ(query.text, u"chess");
    EXPECT_EQ(query.down, c.down) << c.flags;
    EXPECT_EQ(query.matchCase, c.matchCase) << c.flags;
    EXPECT_EQ(query.wholeWord, c.wholeWord) << c.flags;
  }
  // A buffer without a terminator is read only up to its length.
  std::fill(std::begin(text), std::end(text), L'x');
  EXPECT_EQ(FindDialog::queryOf(record).text.size(), 255u);
  record.lpstrFindWhat = nullptr;
  EXPECT_TRUE(FindDialog::queryOf(record).text.empty());
}

TEST(FindDialog, OpensOnceWithTheRememberedTextAndFindsThroughTheList) {
  ActionListHost host;
  host.addRow(actions::ActionType::OpenFileOrFolder, u"C:\\Docs\\chess rules.txt", kNow - 3 * kHour);
  host.addRow(actions::ActionType::SoftwareInstallation, u"C:\\Editor\\editor.exe", kNow - 2 * kHour);
  host.addRow(actions::ActionType::RunExecutable, u"D:\\Games\\chess.exe", kNow - kHour);
  // Items, newest first: 0 chess.exe, 1 editor.exe, 2 chess rules.txt.
  FindOwner owner;
  FindDialog find;
  owner.onFind = [&](const FINDREPLACEW& record) {
    if (record.Flags & FR_DIALOGTERM)
      find.closed();
    else if (record.Flags & FR_FINDNEXT)
      host.list().findNext(FindDialog::queryOf(record));
  };

  host.list().findText() = u"chess";
  const HWND dialog = find.open(owner.handle, host.list().findText());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(find.handle(), dialog);
  EXPECT_EQ(find.open(owner.handle, u"other"), dialog);  // already open: the same dialog
  pump(100);
  EXPECT_EQ(itemText(dialog, kFindText), L"chess");
  EXPECT_EQ(IsDlgButtonChecked(dialog, kDown), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, kMatchCase), BST_UNCHECKED);

  auto selectedItems = [&] {
    std::vector<int> items;
    for (int item = 0; item < host.control().itemCount(); ++item)
      if (host.control().isItemSelected(item)) items.push_back(item);
    return items;
  };
  // Find Next down from no selection, then on, wrapping to the top.
  const std::vector<int> down[] = {{0}, {2}, {0}};
  for (const auto& expected : down) {
    click(dialog, IDOK);
    pump(20);
    EXPECT_EQ(selectedItems(), expected);
  }
  ASSERT_FALSE(owner.flags.empty());
  EXPECT_EQ(owner.flags.back() & (FR_FINDNEXT | FR_DOWN), DWORD(FR_FINDNEXT | FR_DOWN));
  // Up from item 0 wraps to the bottom.
  CheckRadioButton(dialog, kUp, kDown, kUp);
  click(dialog, kUp);
  click(dialog, IDOK);
  pump(20);
  EXPECT_FALSE(owner.queries.back().down);
  EXPECT_EQ(selectedItems(), std::vector<int>{2});

  // Closing: the record says so, the handle is forgotten, and the text stays with the list.
  SetDlgItemTextW(dialog, kFindText, L"editor");
  click(dialog, IDOK);
  pump(20);
  EXPECT_EQ(selectedItems(), std::vector<int>{1});
  click(dialog, IDCANCEL);
  pump(50);
  EXPECT_NE(owner.flags.back() & FR_DIALOGTERM, 0u);
  EXPECT_EQ(find.handle(), nullptr);
  EXPECT_EQ(host.list().findText(), u"editor");

  // Reopened: the last text, down again.
  const HWND again = find.open(owner.handle, host.list().findText());
  ASSERT_NE(again, nullptr);
  pump(50);
  EXPECT_EQ(itemText(again, kFindText), L"editor");
  EXPECT_EQ(IsDlgButtonChecked(again, kDown), BST_CHECKED);
}

}  // namespace
}  // namespace korvane::dialogs
