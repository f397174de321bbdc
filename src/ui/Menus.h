#pragma once
// Menus and dialogs in the language file: menus loaded with their translated texts, and the
// texts of every menu and dialog of the program written for a translator.

#include <windows.h>

#include <initializer_list>

#include "support/Localisation.h"

namespace korvane::ui {

// Menu resource `number`, its items translated from section "menu_<number>" when a language
// file is in use. Items that open a submenu are numbered 70001 + position at the top level and
// 71001, 71002 ... below it, in the depth-first order in which such items with text are met.
// The text after an item's first tab (its key) stays as it is.
HMENU loadTranslatedMenu(int number);

// Every menu (its item texts up to the first tab) and every dialog but those in `excluded`
// (its caption and the texts of its numbered controls, date pickers left out) of the program's
// own resources, each key written only when missing.
void writeResourceTexts(LanguageFileWriter& writer, std::initializer_list<int> excluded);

}  // namespace korvane::ui
