#pragma once
// The base of every dialog box of the program, and DataDialog, which adds the exchange of
// values between the object and its controls, OK and Cancel. One static dialog procedure
// serves every dialog: it finds the object in the dialog map and runs its dialogProc under the
// fault guard. Templates come from the program's own resources.

#include <windows.h>

#include "base/Containers.h"

namespace korvane::ui {

class Dialog {
 public:
  explicit Dialog(int templateNumber) : templateNumber_(templateNumber) {}
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  // Unregisters the object; a modeless dialog that still exists is destroyed without it.
  virtual ~Dialog();

  // Handles a message; the base answers 0 (not handled).
  virtual INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) { return 0; }
  // Moves values to the controls (toControls) or from them.
  virtual void exchange(bool toControls) {}
  // Runs the dialog modally; true when it ended with IDOK (a dialog that cannot be shown
  // counts as cancelled).
  virtual bool runModal(HWND owner);
  // Creates the dialog modelessly, shows and paints it.
  virtual void showModeless(HWND parent);

  // Creates the dialog modelessly without showing it; its handle (the procedure also stores it).
  HWND createModeless(HWND parent);

  void enableControl(int id, bool on) const;
  HWND createChild(DWORD extendedStyle, const wchar_t* className, DWORD style, int x, int y, int width, int height) const;

  HWND handle() const { return handle_; }
  int templateNumber() const { return templateNumber_; }

  static INT_PTR CALLBACK staticDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // A handler's message result that must be stored with DWLP_MSGRESULT.
  void setResult(LRESULT result) {
    resultSet_ = true;
    result_ = result;
  }

  int templateNumber_;
  bool resultSet_ = false;
  LRESULT result_ = 0;
  HWND handle_ = nullptr;
};

class DataDialog : public Dialog {
 public:
  using Dialog::Dialog;

  // dispatchDialog; derived dialogs handle their own messages first.
  INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    return dispatchDialog(message, wParam, lParam);
  }
  // Code 0 (click or menu): IDOK exchanges from the controls and ends with IDOK, IDCANCEL ends
  // with IDCANCEL; codes 0 and EN_CHANGE then update the controls. Other codes do nothing.
  virtual INT_PTR onCommand(int code, int id, HWND control);
  // Values to the controls, control states, centring.
  virtual INT_PTR onInitDialog();
  virtual INT_PTR onNotify(int id, NMHDR* header) { return 0; }
  // Enables or disables controls after a change.
  virtual void updateControls() {}

  INT_PTR dispatchDialog(UINT message, WPARAM wParam, LPARAM lParam);
};

// The objects of the program's dialogs, by handle.
HandleMap<Dialog, HWND>& dialogMap();

}  // namespace korvane::ui
