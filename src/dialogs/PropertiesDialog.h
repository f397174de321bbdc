#pragma once
// The Properties dialog: every column of one row as a label and a read-only text box, one pair
// under the other, so long texts can be read and copied whole. The template holds one hidden
// label and one hidden text box; the dialog builds a pair per column from them and then fits
// its height to the pairs.

#include <windows.h>

#include "listview/ReportListView.h"
#include "listview/ReportRow.h"
#include "ui/Dialog.h"

namespace korvane::dialogs {

class PropertiesDialog : public ui::DataDialog {
 public:
  static constexpr int kLabelPadding = 10;  // pixels beyond the widest column title

  // `lines`: the height of each text box in prototype heights; `gap`: pixels between pairs.
  PropertiesDialog(const listview::ReportListView& list, const listview::ReportRow& row, int lines = 1, int gap = 4);

  INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Called before the pair of each column is created.
  virtual void beforeRow(int column) {}

 private:
  void buildFields();

  const listview::ReportListView& list_;
  const listview::ReportRow& row_;
  int lines_;
  int gap_;
};

// Shows `row` of `list` over `owner` until the user closes it.
void runProperties(HWND owner, listview::ReportListView& list, const listview::ReportRow& row);

}  // namespace korvane::dialogs
