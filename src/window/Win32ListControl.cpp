/*
 * Puts a SysListView32 in owner-data mode behind the list engine's ListControl interface, and each
 * operation sends one or two messages to the control. onNotify answers the WM_NOTIFY traffic of
 * the attached control. Cell text, images, custom-draw colours and type-ahead search come from the
 * engine, and header clicks go to it. Double clicks and selection changes go to the window's
 * callbacks. Notifications from any other child, or arriving before an engine is attached, come
 * back empty so the caller handles them.
 */
#include "window/Win32ListControl.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#ifndef LVFI_SUBSTRING
// Defined here when the headers do not provide it; below it is folded into a prefix search.
#define LVFI_SUBSTRING 0x0004
#endif

namespace korvane::window {
namespace {

// Only the three stages the engine handles are told apart; postpaint, erase and every other stage
// become Other.
listview::DrawStage drawStageOf(DWORD stage) {
  if (stage == CDDS_PREPAINT) return listview::DrawStage::Prepaint;
  if (stage == CDDS_ITEMPREPAINT) return listview::DrawStage::ItemPrepaint;
  if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return listview::DrawStage::SubItemPrepaint;
  return listview::DrawStage::Other;
}

}  // namespace

std::optional<LRESULT> Win32ListControl::onNotify(NMHDR& header) {
  if (engine_ == nullptr || header.idFrom != static_cast<UINT_PTR>(id_)) return std::nullopt;
  listview::ReportListView& engine = *engine_;
  switch (header.code) {
    case NM_CUSTOMDRAW: {
      auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
      listview::CellDraw cell;
      cell.item = static_cast<int>(draw.nmcd.dwItemSpec);
      cell.column = draw.iSubItem;
      // The engine may fill the cell's colours; NewFont tells the control to use the colours set
      // here.
      switch (engine.onCustomDraw(drawStageOf(draw.nmcd.dwDrawStage), cell)) {
        case listview::DrawAnswer::NotifyItemDraw: return CDRF_NOTIFYITEMDRAW;
        case listview::DrawAnswer::NotifySubItemDraw: return CDRF_NOTIFYSUBITEMDRAW;
        case listview::DrawAnswer::NewFont:
          // kNoColor becomes CLR_DEFAULT, which leaves the control's own colour for that part.
          draw.clrText = cell.textColor != exporting::kNoColor ? cell.textColor : CLR_DEFAULT;
          draw.clrTextBk = cell.background != exporting::kNoColor ? cell.background : CLR_DEFAULT;
          return CDRF_NEWFONT;
        case listview::DrawAnswer::Default: break;
      }
      return CDRF_DODEFAULT;
    }
    case NM_DBLCLK:
      if (onDoubleClick) onDoubleClick();
      return std::nullopt;
    case LVN_COLUMNCLICK:
      engine.onColumnClick(reinterpret_cast<NMLISTVIEW&>(header).iSubItem, GetKeyState(VK_SHIFT) < 0);
      return std::nullopt;
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      // Indexes outside the engine's rows are left unanswered instead of being read from the
      // engine.
      if (item.iItem < 0 || item.iItem >= engine.rowCount()) return std::nullopt;
      if (item.mask & LVIF_IMAGE) item.iImage = engine.itemImage(item.iItem);
      if ((item.mask & LVIF_TEXT) && item.pszText != nullptr && item.cchTextMax > 0) {
        const std::u16string_view text = engine.itemText(item.iItem, item.iSubItem);
        // Leaves room for the terminator. With cchTextMax 260, a 300-character text is cut to 259
        // characters and the zero goes at index 259.
        const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
        for (std::size_t i = 0; i < length; ++i) item.pszText[i] = static_cast<wchar_t>(text[i]);
        item.pszText[length] = 0;
      }
      return std::nullopt;
    }
    case LVN_ODFINDITEMW: {
      const auto& find = reinterpret_cast<NMLVFINDITEMW&>(header);
      if (find.lvfi.psz == nullptr) return std::nullopt;
      const std::wstring_view typed(find.lvfi.psz);
      // The control's text is copied into a string that lives until findItem returns. Both string
      // types hold 16-bit units on Windows, so each unit is copied as it is.
      const std::u16string text(typed.begin(), typed.end());
      listview::FindItemRequest request;
      request.text = text;
      request.start = find.iStart;
      // Partial and substring searches are both treated as prefix matches.
      request.prefix = (find.lvfi.flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) != 0;
      request.whole = (find.lvfi.flags & LVFI_STRING) != 0;
      request.wrap = (find.lvfi.flags & LVFI_WRAP) != 0;
      return engine.findItem(request);
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      // XOR keeps only the state bits that changed, so a change of focus alone does not call
      // onSelectionChange.
      if (((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0 && onSelectionChange) onSelectionChange();
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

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
  // With the top row at 100 and 30 rows per page, a request for 0 to 1,000,000 becomes 100 to 131;
  // the extra row covers one shown only in part at the bottom.
  last = std::min(last, top + page + 1);
  // A range lying wholly above or below the visible rows needs no painting.
  if (first > last) return;
  SendMessageW(control_, LVM_REDRAWITEMS, first, last);
}

void Win32ListControl::setRedraw(bool on) { SendMessageW(control_, WM_SETREDRAW, on ? TRUE : FALSE, 0); }

void Win32ListControl::focus() { SetFocus(control_); }

bool Win32ListControl::readColumn(int column, int& width, int& position) const {
  LVCOLUMNW record{};
  record.mask = LVCF_WIDTH | LVCF_ORDER;
  // Answers false when the column does not exist; width and position are then left unchanged.
  if (!SendMessageW(control_, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&record))) return false;
  width = record.cx;
  position = record.iOrder;
  return true;
}

void Win32ListControl::writeColumn(int column, int width, int position, bool setWidth) {
  LVCOLUMNW record{};
  // Without setWidth only the display order changes, and width is ignored.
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
  // A negative image leaves only HDF_STRING in the format, which takes any earlier image off the
  // header item.
  if (image >= 0) {
    item.mask |= HDI_IMAGE;
    item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    item.iImage = image;
  }
  SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
}

}  // namespace korvane::window
