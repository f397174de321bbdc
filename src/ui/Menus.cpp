/*
 * Loads menu resources with their texts taken from the language file, and writes the texts of all
 * of the program's menus and dialogs into a language file for a translator. Both directions walk
 * menus with walkMenu, which numbers submenu items the same way each time, so a key written by
 * writeResourceTexts is the key that loadTranslatedMenu reads. Dialog texts are gathered by
 * creating each dialog with an inert procedure, enumerating its controls and destroying it again.
 * Sections are named "menu_<n>" and "dialog_<n>" by sectionName.
 */
#include "ui/Menus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/Win32Text.h"

namespace korvane::ui {
namespace {

// Widens each wchar_t unit to one char16_t unit; `text` must be null-terminated.
std::u16string toU16(const wchar_t* text) { return std::u16string(text, text + wcslen(text)); }

// Walks a menu's items depth first, giving each item with text its number in the file.
template <typename Visit>
void walkMenu(HMENU menu, bool topLevel, int& nestedCounter, Visit&& visit) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    // The buffer holds 4096 units and cch is 4095, which leaves room for the terminator.
    wchar_t text[4096] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 4095;
    // An item whose information can't be read is skipped together with its submenu.
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
    // Separators and other items without text are not visited and use up no number, but their
    // submenus are still walked.
    if (text[0] != 0) {
      UINT number = info.wID;
      // The counter is shared by reference through the recursion, so nested numbers are unique
      // across all levels. For example, a top-level popup at position 2 gets 70003, and the first
      // nested popup with text anywhere below gets 71001, the next 71002.
      if (info.hSubMenu != nullptr) number = topLevel ? 70001u + position : 71001u + nestedCounter++;
      visit(menu, position, number, info.hSubMenu, toU16(text));
    }
    if (info.hSubMenu != nullptr) walkMenu(info.hSubMenu, false, nestedCounter, visit);
  }
}

std::u16string sectionName(const char* prefix, int number) {
  // For example, prefix "menu_" and number 12 give "menu_12"; the text is ASCII, so each char is
  // widened one for one.
  std::string name = prefix + std::to_string(number);
  return std::u16string(name.begin(), name.end());
}

BOOL CALLBACK collectResourceNumber(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
  // Only numeric resource names are collected; string names are skipped, and returning TRUE keeps
  // the enumeration going.
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<int>*>(context)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

// The resource numbers of one resource type, ascending.
std::vector<int> resourceNumbers(LPCWSTR type) {
  std::vector<int> numbers;
  EnumResourceNamesW(GetModuleHandleW(nullptr), type, collectResourceNumber, reinterpret_cast<LONG_PTR>(&numbers));
  // Sorting fixes the order in which the sections are written.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Returning FALSE for every message leaves all handling to the dialog manager; the dialog only
// needs to exist while its texts are read.
INT_PTR CALLBACK inertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// One control of a dialog: its text under its number, unless it is a date picker.
BOOL CALLBACK writeControlText(HWND child, LPARAM parameter) {
  auto* writer = reinterpret_cast<LanguageFileWriter*>(parameter);
  const int id = GetDlgCtrlID(child);
  wchar_t childText[4096] = {}, className[64] = {};
  GetClassNameW(child, className, 64);
  // Controls with an identifier of 0 or below and controls with no text are skipped; date pickers
  // are recognised by class name, compared without case.
  if (id > 0 && GetWindowTextW(child, childText, 4096) > 0 && lstrcmpiW(className, L"sysdatetimepick32") != 0) {
    const std::string key = std::to_string(id);
    writer->writeKeyIfMissing(std::u16string(key.begin(), key.end()), toU16(childText));
  }
  return TRUE;
}

void writeDialogTexts(LanguageFileWriter& writer, int number) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(number), nullptr, inertDialogProc, 0);
  // If creating the dialog without an owner fails, creation is tried once more with the desktop as
  // parent.
  if (dialog == nullptr)
    dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(number), GetDesktopWindow(), inertDialogProc, 0);
  // A dialog that can't be created writes nothing, not even its section.
  if (dialog == nullptr) return;
  // The section must be selected before any key is written so that the caption and control keys
  // land under "dialog_<n>".
  writer.selectSection(sectionName("dialog_", number));
  wchar_t text[4096] = {};
  if (GetWindowTextW(dialog, text, 4096) > 0) writer.writeKeyIfMissing(u"caption", toU16(text));
  // EnumChildWindows visits all descendants, not only direct children, so controls inside group
  // containers are included too.
  EnumChildWindows(dialog, writeControlText, reinterpret_cast<LPARAM>(&writer));
  DestroyWindow(dialog);
}

}  // namespace

HMENU loadTranslatedMenu(int number) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(number));
  Localisation& language = localisation();
  // Without a language file the menu comes back untranslated; a failed load returns null either
  // way.
  if (menu == nullptr || !language.inUse()) return menu;
  const std::u16string section = sectionName("menu_", number);
  int nested = 0;
  walkMenu(menu, true, nested, [&](HMENU owner, int position, UINT itemNumber, HMENU submenu, const std::u16string& text) {
    const std::string key = std::to_string(itemNumber);
    std::u16string value = language.readKey(section, std::u16string(key.begin(), key.end()));
    // An empty value keeps the item's resource text.
    if (value.empty()) return;
    const std::size_t tab = text.find(u'\t');
    // The accelerator hint after the tab is carried over: "Save\tCtrl+S" translated as "Store"
    // becomes "Store\tCtrl+S".
    if (tab != std::u16string::npos) value += text.substr(tab);
    if (value.size() > 4095) value.resize(4095);
    const UINT flags = MF_BYPOSITION | MF_STRING | (submenu != nullptr ? MF_POPUP : 0);
    // For a popup item, ModifyMenuW takes the submenu handle in place of an identifier, so the
    // submenu stays attached.
    const UINT_PTR id = submenu != nullptr ? reinterpret_cast<UINT_PTR>(submenu) : itemNumber;
    // Keep the item's state (greyed, checked) and its submenu; only the text changes.
    const UINT state = GetMenuState(owner, static_cast<UINT>(position), MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED | MF_DISABLED);
    ModifyMenuW(owner, static_cast<UINT>(position), flags | state, id, platform::win32::wideChars(value));
  });
  return menu;
}

void writeResourceTexts(LanguageFileWriter& writer, std::initializer_list<int> excluded) {
  for (const int number : resourceNumbers(reinterpret_cast<LPCWSTR>(RT_MENU))) {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(number));
    if (menu == nullptr) continue;
    writer.selectSection(sectionName("menu_", number));
    int nested = 0;
    walkMenu(menu, true, nested, [&](HMENU, int, UINT itemNumber, HMENU, const std::u16string& text) {
      const std::string key = std::to_string(itemNumber);
      // Only the text before the first tab is written; loadTranslatedMenu adds the hint back when
      // it reads the translation.
      writer.writeKeyIfMissing(std::u16string(key.begin(), key.end()), text.substr(0, text.find(u'\t')));
    });
    // The menu is loaded only to read its texts, so it is destroyed once they are written.
    DestroyMenu(menu);
  }
  for (const int number : resourceNumbers(reinterpret_cast<LPCWSTR>(RT_DIALOG))) {
    if (std::find(excluded.begin(), excluded.end(), number) != excluded.end()) continue;
    writeDialogTexts(writer, number);
  }
}

}  // namespace korvane::ui
