#pragma once
// What the report list engine asks of its list view control. The window implements it over a
// SysListView32 in owner-data mode (each operation is one LVM_/HDM_ message or call, named
// below); the command-line export has no control at all, and tests use a fake.

#include <cstdint>

namespace korvane::listview {

// Item state bits, as LVIS_FOCUSED and LVIS_SELECTED.
namespace item_state {
inline constexpr std::uint32_t focused = 0x0001;
inline constexpr std::uint32_t selected = 0x0002;
}  // namespace item_state

class ListControl {
 public:
  virtual ~ListControl() = default;

  // LVM_GETITEMCOUNT, LVM_SETITEMCOUNT (flags 0).
  virtual int itemCount() const = 0;
  virtual void setItemCount(int count) = 0;
  // LVM_GETSELECTEDCOUNT; LVM_GETITEMSTATE with LVIS_SELECTED.
  virtual int selectedCount() const = 0;
  virtual bool isItemSelected(int item) const = 0;
  // LVM_SETITEMSTATE; item -1 means every item.
  virtual void setItemState(int item, std::uint32_t state, std::uint32_t mask) = 0;
  // LVM_ENSUREVISIBLE (partial not allowed).
  virtual void ensureVisible(int item) = 0;
  // LVM_REDRAWITEMS from `first` to `last`; WM_SETREDRAW; SetFocus.
  virtual void redrawItems(int first, int last) = 0;
  virtual void setRedraw(bool on) = 0;
  virtual void focus() = 0;

  // LVM_GETCOLUMNW with LVCF_WIDTH | LVCF_ORDER: false when the column cannot be read.
  virtual bool readColumn(int column, int& width, int& position) const = 0;
  // LVM_SETCOLUMNW: width and position (LVCF_WIDTH | LVCF_ORDER), or the position alone
  // (LVCF_ORDER) when `setWidth` is false.
  virtual void writeColumn(int column, int width, int position, bool setWidth) = 0;
  // LVM_SETCOLUMNWIDTH with LVSCW_AUTOSIZE.
  virtual void autoSizeColumn(int column) = 0;
  // HDM_SETITEMW on the header item of `column`: image -1 removes the sort mark (HDF_STRING);
  // otherwise HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT with that image of the header's list.
  virtual void setHeaderImage(int column, int image) = 0;
};

}  // namespace korvane::listview
