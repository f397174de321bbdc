#pragma once
// The program's one message loop: the hidden key sequence, the accelerators, and keyboard
// navigation for the main window, the find dialog and the quick filter bar.

#include <windows.h>

#include <cstdint>
#include <functional>

#include "window/MainWindow.h"

namespace korvane::window {

// Sees each key pressed (virtual key, Ctrl, Shift, Alt down); true when the keys so far complete
// the hidden sequence that switches the row colours.
using KeySequenceStep = std::function<bool(std::uint32_t virtualKey, bool ctrl, bool shift, bool alt)>;

class MessageLoop {
 public:
  MessageLoop(MainWindow& window, HACCEL accelerators, KeySequenceStep keySequence = {})
      : window_(window), accelerators_(accelerators), keySequence_(std::move(keySequence)) {}

  // One message as the loop handles it: true when the key sequence, an accelerator or a
  // dialog took it, false when it still needs TranslateMessage and DispatchMessageW.
  bool preTranslate(MSG& message);
  // Runs until WM_QUIT; answers its wParam.
  int run();

 private:
  MainWindow& window_;
  HACCEL accelerators_;
  KeySequenceStep keySequence_;
};

}  // namespace korvane::window
