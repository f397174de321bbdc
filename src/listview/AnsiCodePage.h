#pragma once
// The ANSI code page of exported files: the system's own on Windows, Windows-1252 offline.

#include <string>
#include <string_view>

namespace korvane::listview {

// The text in the ANSI code page; characters it cannot represent become its default character.
std::string toAnsiCodePage(std::u16string_view text);
// The name an XML declaration gives that code page ("windows-1252", "Shift_JIS", ...).
std::string ansiCodePageName();

}  // namespace korvane::listview
