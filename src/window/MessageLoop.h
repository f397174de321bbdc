#pragma once
// The program's one message loop: the hidden key sequence, the accelerators, and keyboard
// navigation for the main window, the find dialog and the quick filter bar.

#include <windows.h>

#include "app/KeySequence.h"
#include "window/MainWindow.h"

namespace korvane::window {

class MessageLoop {
 public:
  MessageLoop(MainWindow& window, HACCEL accelerators) : window_(window), accelerators_(accelerators) {}

  // One message as the loop handles it: true when the key sequence, an accelerator or a
  // dialog took it, false when it still needs TranslateMessage and DispatchMessageW.
  bool preTranslate(MSG& message);
  // Runs until WM_QUIT; answers its wParam.
  int run();

 private:
  MainWindow& window_;
  HACCEL accelerators_;
  app::KeySequence sequence_;
};

}  // namespace korvane::window
