// The built-in string table: every text the program shows by number, in English.

#include <algorithm>
#include <array>

#include "support/Localisation.h"

namespace korvane {
namespace {

// The numbers must stay strictly ascending, because builtInString searches by halving; a new text
// goes in at its numeric place with a number not used before, or the static_assert below stops the
// build.
constexpr StringTableEntry kStrings[] = {
    {4, u"%d item(s)"},
    {5, u", %d Selected"},
    {6, u"Created by using"},
    {7, u"Select a filename to save"},
    {8, u"User Actions and Events List"},
    {14, u"Loading... %d"},
    {501, u"Text File"},
    {502, u"Tab Delimited Text File"},
    {503, u"Tabular Text File"},
    {504, u"HTML File - Horizontal"},
    {505, u"HTML File - Vertical"},
    {506, u"XML File"},
    {507, u"Comma Delimited Text File"},
    {601, u"Run .EXE file"},
    {602, u"Select file in open/save dialog-box"},
    {603, u"Open file or folder"},
    {604, u"Software Installation"},
    {605, u"System Started"},
    {606, u"System Shutdown"},
    {607, u"Resumed from sleep"},
    {608, u"Network Connected"},
    {609, u"Network Disconnected"},
    {610, u"Software Crash"},
    {611, u"Software stopped responding (hang)"},
    {612, u"Blue Screen"},
    {613, u"User Logon"},
    {614, u"User Logoff"},
    {615, u"Restore Point Created"},
    {616, u"Windows Installer Started"},
    {617, u"Windows Installer Ended"},
    {618, u"View Folder in Explorer"},
    {619, u"Wireless Network Connected"},
    {620, u"Wireless Network Disconnected"},
    {621, u"Sleep"},
    {622, u"Task Run"},
    {701, u"Seconds"},
    {702, u"Minutes"},
    {703, u"Hours"},
    {704, u"Days"},
    {751, u"Search all columns"},
    {752, u"Search only visible columns"},
    {761, u"Find one string"},
    {762, u"Find multiple words (space-delimited list)"},
    {763, u"Find multiple strings (comma-delimited list)"},
    {764, u"Find records with all words (space-delimited list)"},
    {765, u"Find records with all strings (comma-delimited list)"},
    {781, u"Show only items match the filter"},
    {782, u"Hide items that match the filter"},
    {1001, u"Action Time"},
    {1002, u"Description"},
    {1003, u"Filename"},
    {1004, u"Full Path"},
    {1005, u"More Information"},
    {1006, u"File Extension"},
};

constexpr bool isAscending() {
  // Compares neighbours with >=, so a repeated number fails as well as a descending one: 4, 5, 6
  // passes; 4, 6, 6 fails.
  for (std::size_t i = 1; i < std::size(kStrings); ++i)
    if (kStrings[i - 1].number >= kStrings[i].number) return false;
  return true;
}
static_assert(isAscending(), "the string table is kept in ascending number order");

}  // namespace

// The whole table, in ascending number order.
std::span<const StringTableEntry> builtInStrings() { return kStrings; }

// Binary search: lower_bound finds the first entry whose number is not below `number`. Searching
// 700 lands on 701, which differs, so the result is an empty view; numbers past 1006 reach the end
// and are also empty.
std::u16string_view builtInString(int number) {
  const auto found = std::lower_bound(std::begin(kStrings), std::end(kStrings), number,
                                      [](const StringTableEntry& entry, int n) { return entry.number < n; });
  return found != std::end(kStrings) && found->number == number ? found->text : std::u16string_view();
}

}  // namespace korvane
