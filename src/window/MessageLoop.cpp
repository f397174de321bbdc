/*
 * Runs the thread's one message loop. Each message first goes to preTranslate, which shows key
 * presses to the hidden key sequence and then offers the message to the accelerator table and to
 * the keyboard navigation of the main window, the find dialog and the quick filter bar, in that
 * order. Only a message that none of them takes is translated and dispatched.
 */
#include "window/MessageLoop.h"

namespace korvane::window {

bool MessageLoop::preTranslate(MSG& message) {
  if (message.message == WM_KEYDOWN && keySequence_) {
    // The keys of the sequence also go on to the focused control.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
    if (keySequence_(static_cast<std::uint32_t>(message.wParam), ctrl, shift, alt)) window_.toggleRowColours();
  }
  const HWND main = window_.handle();
  if (accelerators_ != nullptr && main != nullptr && TranslateAcceleratorW(main, accelerators_, &message)) return true;
  if (main != nullptr && IsDialogMessageW(main, &message)) return true;
  if (const HWND find = window_.findDialogWindow(); find != nullptr && IsDialogMessageW(find, &message)) return true;
  if (const HWND bar = window_.quickFilterBarWindow(); bar != nullptr && IsDialogMessageW(bar, &message)) return true;
  return false;
}

int MessageLoop::run() {
  MSG message;
  // GetMessageW answers 0 for WM_QUIT and -1 on failure, so either one ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (preTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace korvane::window
