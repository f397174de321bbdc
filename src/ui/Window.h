#pragma once
// The base of every top-level window of the program. One static window procedure serves every
// window class: it finds the object of a handle in the window map and runs its windowProc under
// the fault guard.

#include <windows.h>

#include <optional>
#include <string>

#include "base/Containers.h"

namespace korvane::ui {

class Window {
 public:
  Window() { placement_.length = sizeof(WINDOWPLACEMENT); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Unregisters the object; a window that still exists is destroyed without it.
  virtual ~Window();

  // Handles a message; the base answers DefWindowProcW. Overrides end by calling dispatch.
  virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void onCommand(int code, WPARAM wParam, LPARAM lParam) {}
  // WM_NOTIFY: the message's result when the window answers it, nothing for the default.
  virtual std::optional<LRESULT> onNotify(WPARAM wParam, NMHDR* header) { return std::nullopt; }
  virtual void onDestroy() {}
  virtual void onSize() {}
  virtual void onCreate() {}

  // The standard dispatch to the handlers above; the message's result.
  LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // Posts `message` (wParam and lParam 0) to the window itself.
  void post(UINT message) const;
  // Enables or greys `command` in `menu`, or without one in the menu bar's submenu `submenu`.
  void enableMenuItem(HMENU menu, int submenu, UINT command, bool enabled) const;
  // Checks or clears `command` in the menu bar's submenu `submenu`.
  void checkMenuItem(int submenu, UINT command, bool on) const;
  static void setToolbarButtonEnabled(HWND toolbar, UINT command, bool enabled);

  // Registers the window class (once per class name) with the static procedure, then creates
  // the window with this object as its creation parameter.
  HWND create(DWORD extendedStyle, const std::wstring& title, DWORD style, int x, int y, int width, int height,
              HWND parent = nullptr, HMENU menu = nullptr);

  HWND handle() const { return handle_; }
  bool created() const { return created_; }
  WINDOWPLACEMENT& placement() { return placement_; }
  const std::wstring& className() const { return className_; }

  static LRESULT CALLBACK staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  std::wstring className_ = L"KorvaneWindow";  // up to 255 characters
  HICON icon_ = nullptr;
  HWND handle_ = nullptr;
  bool handled_ = false;  // a handler produced the message's result itself
  LRESULT result_ = 0;
  UINT lastMessage_ = 0;
  WPARAM lastWParam_ = 0;
  LPARAM lastLParam_ = 0;
  bool created_ = false;
  WINDOWPLACEMENT placement_{};
};

// A child control that answers the WM_NOTIFY messages meant for it: the message's result when
// it produces one, nothing to leave the message to the default (and for messages not its own).
class NotifyTarget {
 public:
  virtual ~NotifyTarget() = default;
  virtual std::optional<LRESULT> onNotify(NMHDR& header) = 0;
};

// The objects of the program's windows, by handle.
HandleMap<Window, HWND>& windowMap();

}  // namespace korvane::ui
