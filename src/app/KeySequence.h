#pragma once
// The hidden key sequence: C, L, R, each pressed with Ctrl and Shift down and Alt up, switches
// the list's gradient row colours on and off. A key that does not match restarts the sequence
// (and is not itself tested as its first key); the keys still reach the focused control.

#include <cstdint>

namespace korvane::app {

class KeySequence {
 public:
  // One WM_KEYDOWN; true when it completed the sequence.
  bool step(std::uint32_t virtualKey, bool ctrlDown, bool shiftDown, bool altDown);

 private:
  int position_ = 0;
};

// rowColourMode after the sequence: 2000 (gradient) from 0, and 0 from anything else.
inline int toggledRowColourMode(int mode) { return mode == 0 ? 2000 : 0; }

}  // namespace korvane::app
