#pragma once
// The "Column Settings" dialog: one check box per column of the report list, in display order,
// to show or hide it, buttons to move it up or down, and a box for its width in pixels. It
// works on a copy of the list's column layout and hands it to the list only on OK.

#include <windows.h>
#include <commctrl.h>

#include "listview/ColumnLayout.h"
#include "listview/ReportListView.h"
#include "ui/Dialog.h"

namespace korvane::dialogs {

class ColumnSettingsDialog : public ui::DataDialog {
 public:
  // A column ticked with no usable width gets this many pixels on OK.
  static constexpr int kShownWidth = 100;
  static constexpr int kMaxWidth = 999;  // the width box holds three digits

  // The working layout starts as the list's layout (read from its control by the caller).
  explicit ColumnSettingsDialog(const listview::ReportListView& list);

  // The layout as the dialog leaves it: on OK, what the list receives.
  const listview::ColumnLayout& workingLayout() const { return working_; }

  INT_PTR onInitDialog() override;
  INT_PTR onCommand(int code, int id, HWND control) override;
  INT_PTR onNotify(int id, NMHDR* header) override;
  // From the controls (OK): each item's index becomes its column's position; an unticked
  // column gets width 0, a ticked one without a width kShownWidth.
  void exchange(bool toControls) override;

 private:
  HWND listControl() const;
  int itemCount() const;
  int selectedItem() const;  // the selected item, or -1
  bool isChecked(int item) const;
  void setChecked(int item, bool on);
  int columnOfItem(int item) const;

  // Puts every column into the list in working display order, ticked when it has a width.
  void fillList();
  void onItemChanged(const NMLISTVIEW& change);
  void swapItems(int a, int b);
  void moveSelected(int step);
  void checkSelected(bool on);
  void restoreDefaults();
  void takeTypedWidth();

  const listview::ReportListView& list_;
  listview::ColumnLayout working_;
  bool writingWidth_ = false;  // on while the dialog itself fills the width box
};

// Opens the dialog over `owner` on the list's current layout; on OK the new layout goes to the
// list's control and the list is repainted. The list has the focus afterwards in every case.
// True on OK.
bool runColumnSettings(listview::ReportListView& list, HWND owner);

}  // namespace korvane::dialogs
