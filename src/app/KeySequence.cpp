/*
 * Advances a position through C, L and R, each needing Ctrl and Shift down and Alt up. Any
 * mismatch resets it, and the third match answers true and resets.
 */
#include "app/KeySequence.h"

namespace korvane::app {

bool KeySequence::step(std::uint32_t virtualKey, bool ctrlDown, bool shiftDown, bool altDown) {
  static constexpr std::uint32_t kKeys[] = {0x43, 0x4C, 0x52};  // C, L, R
  if (virtualKey != kKeys[position_]) {
    position_ = 0;
    return false;
  }
  if (!ctrlDown || !shiftDown || altDown) {
    position_ = 0;
    return false;
  }
  if (++position_ < 3) return false;
  position_ = 0;
  return true;
}

}  // namespace korvane::app
