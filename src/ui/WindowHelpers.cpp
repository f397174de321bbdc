/*
 * Provides window helpers: centring, right-to-left mirroring when the language file asks for it,
 * and dialog translation from "dialog_<n>" sections. descendantsOf takes a snapshot of every
 * descendant with EnumChildWindows, and that snapshot is then changed one window at a time.
 */
#include "ui/WindowHelpers.h"

#include <string>
#include <vector>

#include "platform/win32/Win32Text.h"
#include "support/Localisation.h"

namespace korvane::ui {
namespace {

BOOL CALLBACK collectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

std::vector<HWND> descendantsOf(HWND window) {
  std::vector<HWND> found;
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

void addExtendedStyle(HWND window, LONG style) {
  // ORs the bits into the current extended style, so bits already set are kept.
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | style);
}

using platform::win32::wideChars;

}  // namespace

void centreWindow(HWND window) {
  RECT own{};
  GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  int x = 0, y = 0;
  const HWND parent = GetParent(window);
  if (parent != nullptr) {
    RECT area{};
    GetWindowRect(parent, &area);
    // For example, a parent from 100 to 900 (800 wide) and a window 200 wide give x = 100 + 300 =
    // 400.
    x = area.left + (area.right - area.left - width) / 2;
    y = area.top + (area.bottom - area.top - height) / 2;
  } else {
    int areaWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    int areaHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    // If the full-screen metrics answer 0, the screen's resolution is used instead.
    if (areaWidth == 0 || areaHeight == 0) {
      const HDC screen = GetDC(nullptr);
      areaWidth = GetDeviceCaps(screen, HORZRES);
      areaHeight = GetDeviceCaps(screen, VERTRES);
      ReleaseDC(nullptr, screen);
    }
    // For example, an area 1920 wide and a window 400 wide give x = (1920 - 400 - 1) / 2 = 759.
    x = (areaWidth - width - 1) / 2;
    y = (areaHeight - height - 1) / 2;
  }
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveWindow(window, x, y, width, height, TRUE);
}

void mirrorForRightToLeft(HWND window, int flags) {
  if (!localisation().rightToLeft()) return;
  if (flags & kMirrorChildLayout)
    for (const HWND child : descendantsOf(window)) addExtendedStyle(child, WS_EX_LAYOUTRTL);
  if (flags & kMirrorMoveChildren) {
    for (const HWND child : descendantsOf(window)) {
      const HWND parent = GetParent(child);
      RECT rect{}, client{};
      GetWindowRect(child, &rect);
      // Turns the two corners from screen coordinates into the parent's client coordinates.
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
      GetClientRect(parent, &client);
      // The new left edge is the client width minus the old right edge. With a client 500 wide and
      // a child whose right edge is at 120, the child moves to 380; its vertical position is kept.
      SetWindowPos(child, nullptr, client.right - rect.right - client.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  addExtendedStyle(window, WS_EX_LAYOUTRTL);
}

void translateDialog(HWND dialog, int dialogNumber) {
  Localisation& language = localisation();
  if (!language.inUse()) return;
  const std::string name = "dialog_" + std::to_string(dialogNumber);
  const std::u16string section(name.begin(), name.end());
  const std::u16string caption = language.readKey(section, u"caption");
  if (!caption.empty()) SetWindowTextW(dialog, wideChars(caption));
  for (const HWND child : descendantsOf(dialog)) {
    // Every descendant is looked up by its control identifier; an empty value leaves that
    // control's text as it is.
    const std::string number = std::to_string(GetDlgCtrlID(child));
    const std::u16string text = language.readKey(section, std::u16string(number.begin(), number.end()));
    if (!text.empty()) SetWindowTextW(child, wideChars(text));
  }
}

}  // namespace korvane::ui
