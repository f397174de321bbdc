#include "window/Win32ListControl.h"

#include <commctrl.h>

#include <algorithm>

namespace korvane::window {

int Win32ListControl::itemCount() const { return static_cast<int>(SendMessageW(control_, LVM_GETITEMCOUNT, 0, 0)); }

void Win32ListControl::setItemCount(int count) { SendMessageW(control_, LVM_SETITEMCOUNT, count, 0); }

int Win32ListControl::selectedCount() const {
  return static_cast<int>(SendMessageW(control_, LVM_GETSELECTEDCOUNT, 0, 0));
}

bool Win32ListControl::isItemSelected(int item) const {
  return SendMessageW(control_, LVM_GETITEMSTATE, item, LVIS_SELECTED) != 0;
}

void Win32ListControl::setItemState(int item, std::uint32_t state, std::uint32_t mask) {
  LVITEMW record{};
  record.stateMask = mask;
  record.state = state;
  SendMessageW(control_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&record));
}

void Win32ListControl::ensureVisible(int item) { SendMessageW(control_, LVM_ENSUREVISIBLE, item, FALSE); }

void Win32ListControl::redrawItems(int first, int last) {
  // Only the items on the screen can need painting: a range of a million items would
  // otherwise be invalidated one item at a time.
  const int top = static_cast<int>(SendMessageW(control_, LVM_GETTOPINDEX, 0, 0));
  const int page = static_cast<int>(SendMessageW(control_, LVM_GETCOUNTPERPAGE, 0, 0));
  first = std::max(first, top);
  last = std::min(last, top + page + 1);
  if (first > last) return;
  SendMessageW(control_, LVM_REDRAWITEMS, first, last);
}

void Win32ListControl::setRedraw(bool on) { SendMessageW(control_, WM_SETREDRAW, on ? TRUE : FALSE, 0); }

void Win32ListControl::focus() { SetFocus(control_); }

bool Win32ListControl::readColumn(int column, int& width, int& position) const {
  LVCOLUMNW record{};
  record.mask = LVCF_WIDTH | LVCF_ORDER;
  if (!SendMessageW(control_, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&record))) return false;
  width = record.cx;
  position = record.iOrder;
  return true;
}

void Win32ListControl::writeColumn(int column, int width, int position, bool setWidth) {
  LVCOLUMNW record{};
  record.mask = setWidth ? (LVCF_WIDTH | LVCF_ORDER) : LVCF_ORDER;
  record.cx = width;
  record.iOrder = position;
  SendMessageW(control_, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&record));
}

void Win32ListControl::autoSizeColumn(int column) { SendMessageW(control_, LVM_SETCOLUMNWIDTH, column, LVSCW_AUTOSIZE); }

void Win32ListControl::setHeaderImage(int column, int image) {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(control_, LVM_GETHEADER, 0, 0));
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  item.fmt = HDF_STRING;
  if (image >= 0) {
    item.mask |= HDI_IMAGE;
    item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = image;
  }
  SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
}

}  // namespace korvane::window
