// Menus in the language file: translated with their keys kept and nested popups numbered, and
// written for a translator together with every dialog but the crash report.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "resource.h"
#include "support/Localisation.h"
#include "testlib/TestFiles.h"
#include "ui/Menus.h"

namespace korvane::ui {
namespace {

std::wstring itemText(HMENU menu, UINT item, bool byPosition) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, item, text, 256, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  return text;
}

TEST(Menus, ALanguageFileTranslatesItemsAndKeepsTheirKeys) {
  testing::TempFolder folder;
  const auto file = folder.write("korvane_lng.ini",
                                 "[menu_102]\r\n70001=&Datei\r\n70002=\r\n40001=&Speichern\r\n71001=Kodierung\r\n"
                                 "45701=Immer &ANSI\r\n[menu_104]\r\n40004=&Aktualisieren\r\n");
  localisation().load(file.u16string());
  HMENU bar = loadTranslatedMenu(IDR_MAIN_MENU);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(itemText(bar, 0, true), L"&Datei");
  EXPECT_EQ(itemText(bar, 1, true), L"&Edit");  // an empty value counts as missing
  EXPECT_EQ(itemText(bar, IDM_SAVE_SELECTED, false), L"&Speichern\tCtrl+S");
  const HMENU options = GetSubMenu(bar, 3);
  EXPECT_EQ(itemText(options, 0, true), L"Kodierung");
  EXPECT_NE(GetSubMenu(options, 0), nullptr);  // still opens its submenu
  EXPECT_EQ(itemText(bar, IDM_ENCODING_ANSI, false), L"Immer &ANSI");
  DestroyMenu(bar);
  HMENU popup = loadTranslatedMenu(IDR_CONTEXT_MENU);
  EXPECT_EQ(itemText(popup, IDM_REFRESH, false), L"&Aktualisieren\tF5");
  DestroyMenu(popup);
  localisation().reset();

  bar = loadTranslatedMenu(IDR_MAIN_MENU);
  EXPECT_EQ(itemText(bar, 0, true), L"&File");
  DestroyMenu(bar);
}

TEST(Menus, TheTemplateHoldsMenusAndDialogsButNotTheCrashReport) {
  testing::TempFolder folder;
  const auto path = folder.path() / "korvane_lng.ini";
  {
    // A translator's text already there survives.
    std::ofstream existing(path);
    existing << "[menu_102]\n40002=Beenden\n";
  }
  LanguageFileWriter writer(path.u16string());
  writeResourceTexts(writer, {IDD_CRASH_REPORT});
  EXPECT_TRUE(writer.allWritesSucceeded());

  const auto value = [&](const wchar_t* section, const wchar_t* key) {
    wchar_t text[512] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", text, 512, path.wstring().c_str());
    return std::wstring(text);
  };
  EXPECT_EQ(value(L"menu_102", L"70001"), L"&File");
  EXPECT_EQ(value(L"menu_102", L"70005"), L"&Help");
  EXPECT_EQ(value(L"menu_102", L"71001"), L"Save File Encoding");
  EXPECT_EQ(value(L"menu_102", L"40001"), L"&Save Selected Items");  // up to the tab
  EXPECT_EQ(value(L"menu_102", L"40002"), L"Beenden");
  EXPECT_EQ(value(L"menu_104", L"70001"), L"Popup1");
  EXPECT_EQ(value(L"dialog_110", L"caption"), L"Advanced Options");
  EXPECT_EQ(value(L"dialog_110", L"1"), L"OK");
  EXPECT_EQ(value(L"dialog_107", L"caption"), L"<missing>");
  EXPECT_NE(value(L"dialog_114", L"1037"), L"<missing>");  // the quick filter bar, a child dialog
}

}  // namespace
}  // namespace korvane::ui
