/*
 * Implements the base window. A single window procedure routes each message to its object through
 * the process-wide window map and runs it under runGuarded. The object is bound on WM_CREATE from
 * the creation parameter that create passes, and unbound after WM_DESTROY has been handled.
 * Messages before WM_CREATE, or after the object has been unbound, go to DefWindowProcW. dispatch
 * records the message and maps a few messages to the virtual handlers.
 */
#include "ui/Window.h"

#include <commctrl.h>

#include "ui/FaultGuard.h"
#include "ui/WindowHelpers.h"

namespace korvane::ui {

HandleMap<Window, HWND>& windowMap() {
  // Function-local static, so the map is constructed on first use.
  static HandleMap<Window, HWND> map;
  return map;
}

Window::~Window() {
  // The object is unbound before the window is destroyed, so the WM_DESTROY that DestroyWindow
  // sends finds no object and goes to DefWindowProcW instead of a half-destroyed object.
  windowMap().remove(this);
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
}

LRESULT Window::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT Window::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // Reset for every message so that a result from an earlier message is never returned again.
  handled_ = false;
  lastMessage_ = message;
  lastWParam_ = wParam;
  lastLParam_ = lParam;
  switch (message) {
    case WM_CREATE:
      // Flags 0 mirror only the window itself, and this happens before onCreate builds the
      // children.
      mirrorForRightToLeft(handle_, 0);
      onCreate();
      created_ = true;
      break;
    case WM_DESTROY:
    // WM_QUERYENDSESSION also runs onDestroy; handled_ stays false, so its answer is
    // DefWindowProcW's.
    case WM_QUERYENDSESSION:
      onDestroy();
      break;
    case WM_SIZE:
      onSize();
      break;
    case WM_NOTIFY:
      // Only WM_NOTIFY can set handled_ here; the other handlers return nothing, so their messages
      // still go on to DefWindowProcW.
      if (const std::optional<LRESULT> answer = onNotify(wParam, reinterpret_cast<NMHDR*>(lParam))) {
        handled_ = true;
        result_ = *answer;
      }
      break;
    case WM_COMMAND:
      onCommand(HIWORD(wParam), wParam, lParam);
      break;
    default:
      break;
  }
  return handled_ ? result_ : DefWindowProcW(handle_, message, wParam, lParam);
}

void Window::post(UINT message) const { PostMessageW(handle_, message, 0, 0); }

void Window::enableMenuItem(HMENU menu, int submenu, UINT command, bool enabled) const {
  // A null menu means the submenu at index `submenu` of the window's menu bar.
  if (menu == nullptr) menu = GetSubMenu(GetMenu(handle_), submenu);
  EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void Window::checkMenuItem(int submenu, UINT command, bool on) const {
  CheckMenuItem(GetSubMenu(GetMenu(handle_), submenu), command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void Window::setToolbarButtonEnabled(HWND toolbar, UINT command, bool enabled) {
  const LRESULT state = SendMessageW(toolbar, TB_GETSTATE, command, 0);
  // TB_GETSTATE answers -1 when no button has this command.
  if (state == -1) return;  // no button for this command
  // Only the enabled bit changes; checked, pressed and other state bits are kept.
  const WORD newState = enabled ? static_cast<WORD>(state | TBSTATE_ENABLED) : static_cast<WORD>(state & ~TBSTATE_ENABLED);
  SendMessageW(toolbar, TB_SETSTATE, command, MAKELPARAM(newState, 0));
}

HWND Window::create(DWORD extendedStyle, const std::wstring& title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  // A class is registered only once per name, so later windows of that class keep the icon that
  // was set at the first registration.
  if (!GetClassInfoExW(instance, className_.c_str(), &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Window::staticWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon_;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className_.c_str();
    // If registration fails, no window is created and null is returned.
    if (RegisterClassExW(&windowClass) == 0) return nullptr;
  }
  // Passing `this` as the creation parameter is what lets staticWindowProc bind the object on
  // WM_CREATE.
  return CreateWindowExW(extendedStyle, className_.c_str(), title.c_str(), style, x, y, width, height, parent, menu,
                         instance, this);
}

LRESULT CALLBACK Window::staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* object = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // A window created without an object stays unbound, and all its messages go to DefWindowProcW.
    if (object != nullptr) {
      object->handle_ = window;
      windowMap().add(object, window);
    }
  }
  Window* object = windowMap().find(window);
  if (object == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // A fault in the handler makes the result 0.
  const LRESULT result = runGuarded(window, [&] { return object->windowProc(message, wParam, lParam); });
  // After WM_DESTROY the object is unbound, so later messages such as WM_NCDESTROY go to the
  // default, and the destructor does not destroy the window a second time.
  if (message == WM_DESTROY) {
    windowMap().remove(object);
    object->handle_ = nullptr;
  }
  return result;
}

}  // namespace korvane::ui
