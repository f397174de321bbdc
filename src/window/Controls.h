#pragma once
// The main window's child controls: the toolbar with its disabled look, the status bar with its
// link, the list's image lists with the header's sort marks, and the shell's small icons of the
// rows. Each control answers its own notifications; the window hands every WM_NOTIFY to each.

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "actions/ActionListView.h"
#include "ui/Window.h"

namespace korvane::window {

inline constexpr int kStatusBarId = 257;
inline constexpr int kToolbarId = 258;
inline constexpr int kListId = 259;

// The grey of a pixel in the toolbar's disabled look: 128 + (r + g + b) / 8, halves rounded up.
inline int disabledGrey(int red, int green, int blue) { return 128 + (red + green + blue + 4) / 8; }

// The toolbar (separator, Save, Refresh, Copy, Properties, Find, Exit) from bitmap 109, the
// bitmap's top-left colour made the button face, with a grey copy as the disabled images. Its
// tooltips show the menu bar's text of each button's command.
class Toolbar : public ui::NotifyTarget {
 public:
  void create(HWND parent, HMENU menuBar);
  HWND handle() const { return handle_; }
  // Enables or greys the button of `command` (nothing when no button has it).
  void setEnabled(UINT command, bool enabled) const;
  std::optional<LRESULT> onNotify(NMHDR& header) override;

 private:
  HWND handle_ = nullptr;
  HMENU menuBar_ = nullptr;
};

// The status bar: one part while the rows load, then the counts and a second, owner-drawn part
// with the program's link in bold blue, under a hand cursor; a click on it opens the address.
class StatusBar : public ui::NotifyTarget {
 public:
  StatusBar(std::wstring label, std::wstring address);
  ~StatusBar() override;
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;

  void create(HWND parent);
  HWND handle() const { return handle_; }
  // Splits the bar into the counts' part and the link's.
  void showLink();
  void setText(const std::wstring& text) const;
  // WM_SETCURSOR over `window`: true when it is the bar and the hand cursor was set.
  bool setCursor(HWND window);
  // WM_DRAWITEM: true when it drew the bar's link.
  bool drawItem(const DRAWITEMSTRUCT& item) const;
  std::optional<LRESULT> onNotify(NMHDR& header) override;

 private:
  HWND handle_ = nullptr;
  std::wstring label_;
  std::wstring address_;
  HFONT font_ = nullptr;
  HCURSOR handCursor_ = nullptr;
};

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
