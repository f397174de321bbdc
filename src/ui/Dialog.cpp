/*
 * Ties dialog objects to their windows. The creating call passes the object in lParam; the static
 * procedure registers it in the dialog map at WM_INITDIALOG and looks it up for every later
 * message, running its dialogProc under the fault guard. Messages that come before WM_INITDIALOG
 * find no object and answer 0. At WM_NCDESTROY the object is unregistered and its handle cleared.
 * DataDialog routes notifications, initialisation and commands to handlers that derived dialogs
 * override.
 */
#include "ui/Dialog.h"

#include "ui/FaultGuard.h"
#include "ui/WindowHelpers.h"

namespace korvane::ui {

// A function-local static, built on first use and shared by every dialog.
HandleMap<Dialog, HWND>& dialogMap() {
  static HandleMap<Dialog, HWND> map;
  return map;
}

Dialog::~Dialog() {
  dialogMap().remove(this);
  // A modal dialog's window is gone when runModal returns; a modeless one may still exist.
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
}

bool Dialog::runModal(HWND owner) {
  const INT_PTR ended = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateNumber_), owner,
                                        &Dialog::staticDialogProc, reinterpret_cast<LPARAM>(this));
  // The window is destroyed by the time DialogBoxParamW returns, so the handle set at
  // WM_INITDIALOG must not outlive it.
  handle_ = nullptr;
  return ended == IDOK;
}

HWND Dialog::createModeless(HWND parent) {
  // Translation and mirroring happen once, at WM_INITDIALOG, in the static procedure.
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateNumber_), parent,
                            &Dialog::staticDialogProc, reinterpret_cast<LPARAM>(this));
}

void Dialog::showModeless(HWND parent) {
  handle_ = createModeless(parent);
  if (handle_ == nullptr) return;
  ShowWindow(handle_, SW_SHOW);
  UpdateWindow(handle_);
}

void Dialog::enableControl(int id, bool on) const { EnableWindow(GetDlgItem(handle_, id), on ? TRUE : FALSE); }

HWND Dialog::createChild(DWORD extendedStyle, const wchar_t* className, DWORD style, int x, int y, int width,
                         int height) const {
  return CreateWindowExW(extendedStyle, className, L"", style, x, y, width, height, handle_, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

INT_PTR CALLBACK Dialog::staticDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The object pointer handed to DialogBoxParamW or CreateDialogParamW.
    auto* object = reinterpret_cast<Dialog*>(lParam);
    if (object != nullptr) {
      // Translated before the object's own WM_INITDIALOG handler sees the controls.
      translateDialog(dialog, object->templateNumber_);
      object->handle_ = dialog;
      dialogMap().add(object, dialog);
    }
  }
  Dialog* object = dialogMap().find(dialog);
  if (object == nullptr) return 0;
  // Cleared for each message, so only a result set while handling this message is stored.
  object->resultSet_ = false;
  const INT_PTR result = runGuarded(dialog, [&] { return static_cast<LRESULT>(object->dialogProc(message, wParam, lParam)); });
  // The object may have been destroyed by its handler (a modeless dialog closing itself).
  object = dialogMap().find(dialog);
  if (object == nullptr) return result;
  // Mirroring follows the handler's initialisation, after its controls are in place.
  if (message == WM_INITDIALOG) mirrorForRightToLeft(dialog, kMirrorDialog);
  if (object->resultSet_) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, object->result_);
  // After this the destructor finds no handle and does not try to destroy the window again.
  if (message == WM_NCDESTROY) {
    dialogMap().remove(object);
    object->handle_ = nullptr;
  }
  return result;
}

INT_PTR DataDialog::dispatchDialog(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      return onNotify(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam));
    case WM_INITDIALOG:
      return onInitDialog();
    case WM_COMMAND:
      return onCommand(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return 0;
  }
}

INT_PTR DataDialog::onCommand(int code, int id, HWND control) {
  // Code 0 is a button click or a menu choice.
  if (code == 0) {
    if (id == IDOK) {
      // Values are read back from the controls before the dialog ends, so the object holds them
      // when runModal returns true.
      exchange(false);
      EndDialog(handle_, IDOK);
    } else if (id == IDCANCEL) {
      EndDialog(handle_, IDCANCEL);
    }
  } else if (code != EN_CHANGE) {
    return 0;
  }
  updateControls();
  return 0;
}

INT_PTR DataDialog::onInitDialog() {
  exchange(true);
  updateControls();
  // Centred last, once values and control states are set.
  centreWindow(handle_);
  return 0;
}

}  // namespace korvane::ui
