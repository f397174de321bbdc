#pragma once
// The list engine's control: a SysListView32 in owner-data mode, one message per operation.

#include <windows.h>

#include "listview/ListControl.h"

namespace korvane::window {

class Win32ListControl : public listview::ListControl {
 public:
  void attach(HWND control) { control_ = control; }
  HWND handle() const { return control_; }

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
};

}  // namespace korvane::window
