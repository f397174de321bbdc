#pragma once
// Placement, mirroring and translation of windows and dialogs.

#include <windows.h>

namespace korvane::ui {

// Flags of mirrorForRightToLeft.
inline constexpr int kMirrorMoveChildren = 1;   // mirror each descendant's position in its parent
inline constexpr int kMirrorChildLayout = 2;    // give each descendant the right-to-left layout
inline constexpr int kMirrorDialog = kMirrorMoveChildren | kMirrorChildLayout;

// Centres `window` over its parent (or owner), or over the screen when it has none; a negative
// position becomes 0.
void centreWindow(HWND window);

// Right-to-left layout for `window`, only when the language file asks for it: `flags` chooses
// what happens to its descendants; the window itself always gets the right-to-left layout.
void mirrorForRightToLeft(HWND window, int flags);

// The language file's texts for dialog `dialogNumber`: "caption" becomes the title, and each
// control whose number has a value gets it as text. Nothing without a language file.
void translateDialog(HWND dialog, int dialogNumber);

}  // namespace korvane::ui
