// The resources linked into the program: every text of the string table matches the built-in
// table, the menus and accelerators hold the commands in their places, and every dialog
// template, bitmap, icon and cursor loads.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <cwctype>

#include <string>
#include <utility>
#include <vector>

#include "resource.h"
#include "support/Localisation.h"

namespace korvane::ui {
namespace {

// The test executable's own module, which holds the linked resources.
HINSTANCE program() { return GetModuleHandleW(nullptr); }

// Copies each char16_t into one wchar_t; wchar_t is 16 bits on Windows, so the text is unchanged.
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// Reads an item's text by position, which also works for entries that open a submenu and have no
// command id.
std::wstring menuText(HMENU menu, int position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return text;
}

// Each built-in entry must be found under its own number with exactly the same text.
TEST(Resources, TheStringTableHoldsEveryBuiltInText) {
  for (const StringTableEntry& entry : builtInStrings()) {
    SCOPED_TRACE(entry.number);
    wchar_t text[4096] = {};
    const int length = LoadStringW(program(), static_cast<UINT>(entry.number), text, 4096);
    // LoadStringW returns the number of characters copied, so the text is built from that length
    // and compared whole; any text over 4095 characters would be cut off and fail here.
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), wide(entry.text));
  }
  wchar_t text[16] = {};
  // LoadStringW returns 0 when no string exists under a number.
  EXPECT_EQ(LoadStringW(program(), 3, text, 16), 0);  // no text under an unused number
}

TEST(Resources, TheMenuBarHasItsSubmenusAndCommandsInPlace) {
  const HMENU menu = LoadMenuW(program(), MAKEINTRESOURCEW(IDR_MAIN_MENU));
  ASSERT_NE(menu, nullptr);
  const std::vector<std::wstring> bar = {L"&File", L"&Edit", L"&View", L"&Options", L"&Help"};
  // The bar holds exactly five submenus, in the order listed.
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(bar.size()));
  for (std::size_t i = 0; i < bar.size(); ++i) EXPECT_EQ(menuText(menu, static_cast<int>(i)), bar[i]);

  // Submenu position, item position, command (0 for a separator or a submenu), text.
  struct Item {
    int submenu, position;
    UINT command;
    const wchar_t* text;
  };
  // Positions skip the separators, so each entry also pins how many items come before it.
  const Item items[] = {
      {0, 0, IDM_SAVE_SELECTED, L"&Save Selected Items\tCtrl+S"},
      {0, 2, IDM_OPEN_FOLDER, L"Open Folder In Explorer\tF2"},
      {0, 4, IDM_EXIT, L"E&xit"},
      {1, 2, IDM_COPY_FILES_LIST, L"Copy Files List\tCtrl+L"},
      {1, 5, IDM_DESELECT_ALL, L"Deselect All\tCtrl+D"},
      {2, 0, IDM_QUICK_FILTER, L"Use Quick Filter\tCtrl+Q"},
      {2, 6, IDM_HTML_SELECTED, L"HTML R&eport - Selected Items"},
      {2, 9, IDM_AUTO_SIZE_COLUMNS, L"&Auto Size Columns\tCtrl+Plus"},
      {2, 11, IDM_REFRESH, L"&Refresh\tF5"},
      {3, 1, IDM_TIME_IN_GMT, L"Show Time In &GMT"},
      {3, 4, IDM_ADVANCED_OPTIONS, L"&Advanced Options\tF9"},
      {4, 0, IDM_ABOUT, L"&About"},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.text);
    const HMENU submenu = GetSubMenu(menu, item.submenu);
    EXPECT_EQ(GetMenuItemID(submenu, item.position), item.command);
    EXPECT_EQ(menuText(submenu, item.position), item.text);
  }
  // Item counts per submenu, separators and submenu entries included, so any added or removed item
  // fails here.
  const int counts[] = {5, 6, 12, 5, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, i)), counts[i]) << i;

  // Options' first item opens the encodings, 45700-45703.
  const HMENU encodings = GetSubMenu(GetSubMenu(menu, 3), 0);
  ASSERT_NE(encodings, nullptr);
  EXPECT_EQ(menuText(GetSubMenu(menu, 3), 0), L"Save File Encoding");
  // The four encoding commands have consecutive ids in menu order, starting at
  // IDM_ENCODING_DEFAULT.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetMenuItemID(encodings, i), static_cast<UINT>(IDM_ENCODING_DEFAULT + i));
  DestroyMenu(menu);

  const HMENU context = LoadMenuW(program(), MAKEINTRESOURCEW(IDR_CONTEXT_MENU));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(menuText(context, 0), L"Popup1");
  const HMENU popup = GetSubMenu(context, 0);
  // The 0 entries are the separators, so this also checks where each group of the popup ends.
  const UINT order[] = {IDM_SAVE_SELECTED, IDM_COPY_SELECTED, 0, IDM_HTML_ALL, IDM_HTML_SELECTED, 0,
                        IDM_CHOOSE_COLUMNS, IDM_AUTO_SIZE_COLUMNS, 0, IDM_PROPERTIES, IDM_OPEN_FOLDER, 0, IDM_REFRESH};
  ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(std::size(order)));
  for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(GetMenuItemID(popup, static_cast<int>(i)), order[i]) << i;
  DestroyMenu(context);
}

TEST(Resources, TheAcceleratorTableMapsEveryKey) {
  const HACCEL table = LoadAcceleratorsW(program(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  ASSERT_NE(table, nullptr);
  // Called with no buffer, CopyAcceleratorTableW returns the entry count; the second call fills a
  // vector of that size.
  std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
  CopyAcceleratorTableW(table, entries.data(), static_cast<int>(entries.size()));
  const ACCEL expected[] = {
      {FVIRTKEY | FCONTROL, 'L', IDM_COPY_FILES_LIST}, {FVIRTKEY | FCONTROL, 'C', IDM_COPY_SELECTED},
      {FVIRTKEY | FCONTROL, 'D', IDM_DESELECT_ALL},   {FVIRTKEY | FCONTROL, 'F', IDM_FIND},
      {FVIRTKEY | FCONTROL, 'A', IDM_SELECT_ALL},     {FVIRTKEY, VK_F2, IDM_OPEN_FOLDER},
      {FVIRTKEY | FALT, VK_RETURN, IDM_PROPERTIES},   {FVIRTKEY | FCONTROL, 'S', IDM_SAVE_SELECTED},
      {FVIRTKEY, VK_F9, IDM_ADVANCED_OPTIONS},        {FVIRTKEY | FCONTROL, VK_ADD, IDM_AUTO_SIZE_COLUMNS},
      {FVIRTKEY, VK_F5, IDM_REFRESH},                 {FVIRTKEY | FCONTROL, 'Q', IDM_QUICK_FILTER},
  };
  // Entries are compared index by index, so the table must keep this order as well as these keys.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].fVirt & ~0x80, expected[i].fVirt);  // 0x80 marks the table's last entry
    EXPECT_EQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].cmd, expected[i].cmd);
  }
  DestroyAcceleratorTable(table);
}

// Handles nothing, so each template opens with only the dialog manager's default behaviour.
INT_PTR CALLBACK ignoreEverything(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::wstring controlText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

TEST(Resources, EveryDialogTemplateOpensWithItsControls) {
  struct Template {
    int number;
    const wchar_t* caption;
    std::vector<std::pair<int, const wchar_t*>> controls;  // identifier, text (null: not checked)
  };
  // A null text means only that the control exists; its text is not compared.
  const Template templates[] = {
      {IDD_PROPERTIES, L"Properties", {{IDOK, L"OK"}, {IDC_PROPERTIES_LABEL, nullptr}, {IDC_PROPERTIES_VALUE, nullptr}}},
      {IDD_CRASH_REPORT,
       L"Exception !",
       {{IDC_CRASH_REPORT, nullptr},
        {IDC_CRASH_COPY, L"Copy Exception"},
        {IDOK, L"Continue"},
        {IDCANCEL, L"Terminate Application"},
        {IDC_CRASH_HEADING, L"The following application error has occurred:"},
        {IDC_CRASH_ADVICE, nullptr}}},
      {IDD_ADVANCED_OPTIONS,
       L"Advanced Options",
       {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}, {IDC_TIME_FILTER, L"Show only activity in the last...."},
        {IDC_TIME_FILTER_VALUE, nullptr}, {IDC_TIME_FILTER_UNIT, nullptr}}},
      {IDD_ABOUT,
       L"",
       {{IDOK, L"OK"}, {IDC_ABOUT_TEXT, nullptr}, {IDC_ABOUT_LINK, nullptr}, {IDC_ABOUT_TRANSLATION, L"Translation:"},
        {IDC_ABOUT_TRANSLATOR, nullptr}}},
      {IDD_QUICK_FILTER,
       L"",
       {{IDC_QUICK_FILTER_GROUP, L"Quick Filter"}, {IDC_QUICK_FILTER_TEXT, nullptr}, {IDC_QUICK_FILTER_MODE, nullptr},
        {IDC_QUICK_FILTER_COLUMNS, nullptr}, {IDC_QUICK_FILTER_SHOW, nullptr}}},
      {IDD_COLUMN_SETTINGS,
       L"Column Settings",
       {{IDC_COLUMNS_LIST, nullptr}, {IDC_COLUMNS_MOVE_UP, L"Move &Up"}, {IDC_COLUMNS_MOVE_DOWN, L"Move &Down"},
        {IDC_COLUMNS_SHOW, L"&Show"}, {IDC_COLUMNS_HIDE, L"&Hide"}, {IDC_COLUMNS_DEFAULT, L"Default"},
        {IDC_COLUMNS_WIDTH_LABEL, L"Width of selected column (in pixels):"}, {IDC_COLUMNS_WIDTH, nullptr},
        {IDOK, L"OK"}, {IDCANCEL, L"Cancel"}}},
  };
  // A parent for the quick filter bar, a child dialog.
  const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 100, nullptr, nullptr, program(), nullptr);
  for (const Template& t : templates) {
    SCOPED_TRACE(t.number);
    // Created modeless under the popup parent; a template that fails to load stops the test here.
    const HWND dialog = CreateDialogParamW(program(), MAKEINTRESOURCEW(t.number), parent, ignoreEverything, 0);
    ASSERT_NE(dialog, nullptr);
    wchar_t caption[128] = {};
    GetWindowTextW(dialog, caption, 128);
    EXPECT_EQ(std::wstring(caption), t.caption);
    for (const auto& [id, text] : t.controls) {
      SCOPED_TRACE(id);
      ASSERT_NE(GetDlgItem(dialog, id), nullptr);
      if (text != nullptr) {
        EXPECT_EQ(controlText(dialog, id), text);
      }
    }
    DestroyWindow(dialog);
  }
  DestroyWindow(parent);
}

TEST(Resources, ArtworkLoads) {
  BITMAP strip{};
  const HBITMAP toolbar = LoadBitmapW(program(), MAKEINTRESOURCEW(IDB_TOOLBAR));
  ASSERT_NE(toolbar, nullptr);
  GetObjectW(toolbar, sizeof strip, &strip);
  // One 16 by 16 image per toolbar button, laid side by side.
  EXPECT_EQ(strip.bmWidth, 6 * 16);  // Save, Refresh, Copy, Properties, Find, Exit
  EXPECT_EQ(strip.bmHeight, 16);
  DeleteObject(toolbar);
  for (const int mark : {IDB_SORT_UP, IDB_SORT_DOWN}) {
    const HBITMAP bitmap = LoadBitmapW(program(), MAKEINTRESOURCEW(mark));
    EXPECT_NE(bitmap, nullptr) << mark;
    DeleteObject(bitmap);
  }
  // The icon must load at both the small size and the large size.
  EXPECT_NE(LoadImageW(program(), MAKEINTRESOURCEW(IDI_KORVANE), IMAGE_ICON, 16, 16, 0), nullptr);
  EXPECT_NE(LoadImageW(program(), MAKEINTRESOURCEW(IDI_KORVANE), IMAGE_ICON, 32, 32, 0), nullptr);
  EXPECT_NE(LoadCursorW(program(), MAKEINTRESOURCEW(IDC_HAND_CURSOR)), nullptr);
  EXPECT_NE(FindResourceW(program(), MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16)), nullptr);  // RT_VERSION
  EXPECT_NE(FindResourceW(program(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);  // RT_MANIFEST
}

// The manifest binds the program to the side-by-side version 6 of the common controls, which
// lives in the component store rather than in the system folder.
TEST(Resources, TheManifestSelectsVersion6OfTheCommonControls) {
  // Makes the program load comctl32, so its module handle can be looked up.
  InitCommonControls();
  const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(controls, path, MAX_PATH);
  std::wstring folded(path);
  // Folded to lower case, since the component store's folder name can appear in any case.
  for (wchar_t& c : folded) c = static_cast<wchar_t>(towlower(c));
  // On failure the loaded path is printed, narrowed to plain characters.
  EXPECT_NE(folded.find(L"\\winsxs\\"), std::wstring::npos) << std::string(folded.begin(), folded.end());
}

}  // namespace
}  // namespace korvane::ui
