#pragma once
// The list engine's control: a SysListView32 in owner-data mode, one message per operation;
// and the control's notifications answered by the engine (cells, custom draw, type-ahead
// search, header clicks), the rest told to the window.

#include <windows.h>

#include <functional>

#include "listview/ListControl.h"
#include "listview/ReportListView.h"
#include "ui/Window.h"

namespace korvane::window {

class Win32ListControl : public listview::ListControl, public ui::NotifyTarget {
 public:
  // `engine` answers the control's notifications; `id` is the control's child identifier.
  void attach(HWND control, int id, listview::ReportListView& engine) {
    attach(control);
    id_ = id;
    engine_ = &engine;
  }
  // A control driven only through its operations: its notifications go unanswered.
  void attach(HWND control) { control_ = control; }
  HWND handle() const { return control_; }

  // Told on a double click, and when an item's selection changes.
  std::function<void()> onDoubleClick;
  std::function<void()> onSelectionChange;
  std::optional<LRESULT> onNotify(NMHDR& header) override;

  int itemCount() const override;
  void setItemCount(int count) override;
  int selectedCount() const override;
  bool isItemSelected(int item) const override;
  void setItemState(int item, std::uint32_t state, std::uint32_t mask) override;
  void ensureVisible(int item) override;
  void redrawItems(int first, int last) override;
  void setRedraw(bool on) override;
  void focus() override;
  bool readColumn(int column, int& width, int& position) const override;
  void writeColumn(int column, int width, int position, bool setWidth) override;
  void autoSizeColumn(int column) override;
  void setHeaderImage(int column, int image) override;

 private:
  HWND control_ = nullptr;
  int id_ = 0;
  listview::ReportListView* engine_ = nullptr;
};

}  // namespace korvane::window
