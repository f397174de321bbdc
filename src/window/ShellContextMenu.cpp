/*
 * Shows the shell's context menu for a set of files and runs the command chosen from it. prepare
 * turns each path into a copy of its last shell identifier and keeps the parent folder of the
 * first path. show then asks that folder for a menu over those identifiers and fills a popup menu
 * with it. For menus that draw their own items, show swaps the owner's window procedure while the
 * menu is open, so draw, measure, popup and menu-character messages reach the shell. File-scope
 * pointers carry the open menu to that procedure, so one menu can be open at a time.
 */
#include "window/ShellContextMenu.h"

#include <cstring>

namespace korvane::window {
namespace {

// These are the identifiers the shell may give its items. Starting at 1 keeps 0, which
// TrackPopupMenu answers when the menu is dismissed, apart from every command.
constexpr UINT kFirstCommand = 1;
constexpr UINT kLastCommand = 10000;

// The open menu's interface, for the forwarding procedure (one shell menu is open at a time).
IContextMenu2* gMenu2 = nullptr;
IContextMenu3* gMenu3 = nullptr;
WNDPROC gReplacedProcedure = nullptr;

LRESULT CALLBACK forwardMenuMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      // A wParam of 0 marks the item as a menu's rather than a control's, so the owner-draw
      // messages of controls still reach the replaced procedure.
      if (wParam == 0 && gMenu2 != nullptr) {
        gMenu2->HandleMenuMsg(message, wParam, lParam);
        return 1;
      }
      break;
    case WM_INITMENUPOPUP:
      if (gMenu2 != nullptr) {
        gMenu2->HandleMenuMsg(message, wParam, lParam);
        return 0;
      }
      break;
    case WM_MENUCHAR:
      if (gMenu3 != nullptr) {
        LRESULT result = 0;
        gMenu3->HandleMenuMsg2(message, wParam, lParam, &result);
        return result;
      }
      break;
    default:
      break;
  }
  return CallWindowProcW(gReplacedProcedure, window, message, wParam, lParam);
}

// The length of an identifier list in bytes, up to and including its zero-length terminator.
std::size_t idListSize(const ITEMIDLIST* list) {
  // Adds each identifier's own length field until it reaches the zero one. For identifiers of 20
  // and 14 bytes the answer is 20 + 14 + 2 = 36.
  std::size_t size = 0;
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  for (;;) {
    USHORT length;
    std::memcpy(&length, bytes + size, sizeof length);
    if (length == 0) return size + sizeof length;
    size += length;
  }
}

}  // namespace

ShellContextMenu::~ShellContextMenu() {
  releaseItems();
  if (menu_ != nullptr) DestroyMenu(menu_);
}

void ShellContextMenu::releaseItems() {
  if (folder_ != nullptr) folder_->Release();
  folder_ = nullptr;
  for (ITEMIDLIST* item : items_) delete[] reinterpret_cast<BYTE*>(item);
  items_.clear();
}

bool ShellContextMenu::prepare(const std::vector<std::wstring>& paths) {
  releaseItems();
  if (paths.empty()) return false;
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return false;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A copy is made because ParseDisplayName takes a writable string.
    std::wstring path = paths[i];
    PIDLIST_RELATIVE full = nullptr;
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, path.data(), nullptr, &full, nullptr)) || full == nullptr) {
      // A first path the shell cannot parse ends the whole preparation, since its folder is the
      // one the menu is built in. A later failure only drops that path.
      if (i == 0) break;
      continue;
    }
    IShellFolder* parent = nullptr;
    PCUITEMID_CHILD last = nullptr;
    if (SUCCEEDED(SHBindToParent(reinterpret_cast<PCIDLIST_ABSOLUTE>(full), IID_IShellFolder,
                                 reinterpret_cast<void**>(&parent), &last))) {
      const std::size_t size = idListSize(last);
      // The buffer is zero-filled and two bytes longer than the list, so another zero length
      // follows the copied terminator.
      auto* copy = new BYTE[size + 2]();
      std::memcpy(copy, last, size);
      items_.push_back(reinterpret_cast<ITEMIDLIST*>(copy));
      if (i == 0)
        folder_ = parent;  // held from now on
      else
        parent->Release();
    }
    CoTaskMemFree(full);
    // The first path parsed but its parent could not be bound; with no folder there is nothing to
    // build the menu in.
    if (i == 0 && folder_ == nullptr) break;
  }
  desktop->Release();
  return folder_ != nullptr && !items_.empty();
}

UINT ShellContextMenu::show(HWND owner, int x, int y) {
  if (folder_ == nullptr) return 0;
  IContextMenu* menu1 = nullptr;
  if (FAILED(folder_->GetUIObjectOf(nullptr, static_cast<UINT>(items_.size()),
                                    const_cast<PCUITEMID_CHILD_ARRAY>(reinterpret_cast<ITEMIDLIST* const*>(items_.data())),
                                    IID_IContextMenu, nullptr, reinterpret_cast<void**>(&menu1))))
    return 0;
  IContextMenu* menu = menu1;
  int version = 1;
  // IContextMenu3 extends IContextMenu2, so one reference serves both pointers and is released
  // once below.
  if (SUCCEEDED(menu1->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&gMenu3)))) {
    version = 3;
    gMenu2 = gMenu3;
  } else if (SUCCEEDED(menu1->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&gMenu2)))) {
    version = 2;
  }
  if (menu_ == nullptr) menu_ = CreatePopupMenu();
  // The shell's items go after any items menu_ already holds, numbered from kFirstCommand to
  // kLastCommand.
  menu->QueryContextMenu(menu_, static_cast<UINT>(GetMenuItemCount(menu_)), kFirstCommand, kLastCommand, CMF_EXPLORE);
  if (version >= 2)
    gReplacedProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&forwardMenuMessages)));
  const UINT command = static_cast<UINT>(TrackPopupMenu(menu_, TPM_RETURNCMD, x, y, 0, owner, nullptr));
  // Restores the owner's procedure before the interfaces are released, so no forwarded message can
  // reach a released menu.
  if (version >= 2) SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gReplacedProcedure));
  UINT answer = command;
  if (command >= kFirstCommand && command <= kLastCommand) {
    CMINVOKECOMMANDINFO invoke{};
    invoke.cbSize = sizeof invoke;
    // InvokeCommand takes the command as an offset from the first identifier, so identifier 1 is
    // verb 0.
    invoke.lpVerb = MAKEINTRESOURCEA(command - kFirstCommand);
    invoke.nShow = SW_SHOWNORMAL;
    menu->InvokeCommand(&invoke);
    answer = 0;
  }
  if (gMenu2 != nullptr) gMenu2->Release();
  menu1->Release();
  gMenu2 = nullptr;
  gMenu3 = nullptr;
  gReplacedProcedure = nullptr;
  return answer;
}

}  // namespace korvane::window
