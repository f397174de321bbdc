#pragma once
// The main window's controls that need preparing: the toolbar with its disabled look, the
// list's image lists with the header's sort marks, and the shell's small icons of the rows.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <unordered_map>

#include "actions/ActionListView.h"

namespace korvane::window {

inline constexpr int kStatusBarId = 257;
inline constexpr int kToolbarId = 258;
inline constexpr int kListId = 259;

// The grey of a pixel in the toolbar's disabled look: 128 + (r + g + b) / 8, halves rounded up.
inline int disabledGrey(int red, int green, int blue) { return 128 + (red + green + blue + 4) / 8; }

// The toolbar (separator, Save, Refresh, Copy, Properties, Find, Exit) from bitmap 109, the
// bitmap's top-left colour made the button face, with a grey copy as the disabled images.
HWND createToolbar(HWND parent);

// TTN_GETDISPINFOW from the toolbar's tooltips: the menu bar's text of the button's command.
void fillToolbarTooltip(NMTTDISPINFOW& info, HMENU menuBar);

// The list's small images (the system's small-icon list) and the header's sort marks
// (bitmaps 133 ascending and 134 descending, on a transparent button face).
void setupImageLists(HWND listControl);

// The system image list's index of a name's small icon, asked of the shell without touching
// the file (SHGFI_USEFILEATTRIBUTES); answers are remembered per extension and folder flag.
class ShellIconLookup : public actions::IconLookup {
 public:
  int smallIconIndex(std::u16string_view name, std::uint32_t attributes) override;

 private:
  std::unordered_map<std::u16string, int> known_;
};

}  // namespace korvane::window
