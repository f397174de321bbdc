#pragma once
// The shell's own context menu for files (Shift + right-click on a row): the menu Explorer
// shows, with its commands carried out by the shell.

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace korvane::window {

class ShellContextMenu {
 public:
  ShellContextMenu() = default;
  ShellContextMenu(const ShellContextMenu&) = delete;
  ShellContextMenu& operator=(const ShellContextMenu&) = delete;
  ~ShellContextMenu();

  // The items of `paths`, all in the folder of the first one. False when the first path
  // cannot be parsed by the shell.
  bool prepare(const std::vector<std::wstring>& paths);
  // Opens the menu at (x, y) for `owner` and runs the chosen shell command. Answers 0 when the
  // shell ran a command or the menu was dismissed.
  UINT show(HWND owner, int x, int y);

 private:
  void releaseItems();

  IShellFolder* folder_ = nullptr;
  std::vector<ITEMIDLIST*> items_;
  HMENU menu_ = nullptr;
};

}  // namespace korvane::window
