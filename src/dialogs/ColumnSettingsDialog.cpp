/*
 * Edits a working copy of the report list's column layout, a width and a display position for each
 * column, in a list view with check boxes. fillList lists the columns in display order; each
 * item's parameter holds its column index, and the item is checked when the column's width is
 * above 0. The move, show and hide buttons act on the selected items, and a typed width goes
 * straight into working_ for the single selected column. On OK, exchange(false) stores each item's
 * place as its column's position and gives unchecked columns a width of 0. runColumnSettings then
 * copies the layout back into the list and applies it.
 */
#include "dialogs/ColumnSettingsDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "resource.h"
#include "ui/WindowHelpers.h"

namespace korvane::dialogs {
namespace {

// In a list view with check boxes, state image 2 is the checked box and 1 the empty one.
constexpr UINT kCheckedImage = INDEXTOSTATEIMAGEMASK(2);
constexpr UINT kUncheckedImage = INDEXTOSTATEIMAGEMASK(1);

// Truncates to 16 bits; a typed width is bounded by kMaxWidth before it gets here.
std::int16_t width16(int width) { return static_cast<std::int16_t>(width); }

}  // namespace

// working_ copies the layout; list_ stays a reference, used for the titles and default widths.
ColumnSettingsDialog::ColumnSettingsDialog(const listview::ReportListView& list)
    : DataDialog(IDD_COLUMN_SETTINGS), list_(list), working_(list.layout()) {}

HWND ColumnSettingsDialog::listControl() const { return GetDlgItem(handle_, IDC_COLUMNS_LIST); }

int ColumnSettingsDialog::itemCount() const {
  return static_cast<int>(SendMessageW(listControl(), LVM_GETITEMCOUNT, 0, 0));
}

int ColumnSettingsDialog::selectedItem() const {
  // Starting from -1 searches from the first item; the answer is the first selected item, or -1
  // when there is none.
  return static_cast<int>(SendMessageW(listControl(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

bool ColumnSettingsDialog::isChecked(int item) const {
  const auto state = static_cast<UINT>(SendMessageW(listControl(), LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK));
  return (state & LVIS_STATEIMAGEMASK) == kCheckedImage;
}

void ColumnSettingsDialog::setChecked(int item, bool on) {
  LVITEMW record{};
  record.stateMask = LVIS_STATEIMAGEMASK;
  record.state = on ? kCheckedImage : kUncheckedImage;
  SendMessageW(listControl(), LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&record));
}

int ColumnSettingsDialog::columnOfItem(int item) const {
  LVITEMW record{};
  record.mask = LVIF_PARAM;
  record.iItem = item;
  // An item that cannot be read, or whose parameter falls outside working_, answers -1, so callers
  // can index working_ only after checking for -1.
  if (!SendMessageW(listControl(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record))) return -1;
  const int column = static_cast<int>(record.lParam);
  return column >= 0 && static_cast<std::size_t>(column) < working_.size() ? column : -1;
}

INT_PTR ColumnSettingsDialog::onInitDialog() {
  // Three characters, so a width typed in the box is at most 999.
  SendDlgItemMessageW(handle_, IDC_COLUMNS_WIDTH, EM_LIMITTEXT, 3, 0);
  fillList();
  ui::centreWindow(handle_);
  // FALSE keeps the focus that fillList gave the list.
  return FALSE;  // the list has the focus
}

void ColumnSettingsDialog::fillList() {
  const HWND control = listControl();
  // Clears the items and the columns first, because restoreDefaults fills the list again.
  SendMessageW(control, LVM_DELETEALLITEMS, 0, 0);
  const DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES;
  SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
  while (SendMessageW(control, LVM_DELETECOLUMN, 0, 0)) {
  }
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 200;
  column.pszText = const_cast<wchar_t*>(L"");
  SendMessageW(control, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  // These buttons stay off until the selection notice of the first item turns them on.
  for (int id : {IDC_COLUMNS_MOVE_UP, IDC_COLUMNS_MOVE_DOWN, IDC_COLUMNS_SHOW, IDC_COLUMNS_HIDE}) enableControl(id, false);

  // Display order; a layout whose positions are not a permutation (one read without a control)
  // still lists every column once, ties in column order.
  std::vector<int> order(working_.size());
  std::iota(order.begin(), order.end(), 0);
  // Example: positions {1, 0, 1} give the order 1, 0, 2; the stable sort keeps columns 0 and 2,
  // which share position 1, in column order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return working_[static_cast<std::size_t>(a)].position < working_[static_cast<std::size_t>(b)].position;
  });

  const auto& columns = list_.columns();
  for (const int j : order) {
    // Layout entries with no column definition are not listed, so no item points at them.
    if (static_cast<std::size_t>(j) >= columns.size()) continue;
    std::wstring title(columns[static_cast<std::size_t>(j)].title.begin(), columns[static_cast<std::size_t>(j)].title.end());
    // At most 255 characters, so that swapItems' 256-character buffers hold the whole title.
    if (title.size() > 255) title.resize(255);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = itemCount();
    item.pszText = title.data();
    item.lParam = j;
    const int inserted = static_cast<int>(SendMessageW(control, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (inserted < 0) continue;
    listview::ColumnLayout::Entry& entry = working_[static_cast<std::size_t>(j)];
    // The check is taken from the width before the width is raised, so a hidden column stays
    // unchecked but is shown at its default width if it is checked later.
    setChecked(inserted, entry.width > 0);
    // Showing a hidden column again gives it a usable width.
    if (entry.width <= 0) entry.width = width16(columns[static_cast<std::size_t>(j)].defaultWidth);
  }

  LVITEMW select{};
  select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  select.state = LVIS_SELECTED | LVIS_FOCUSED;
  // Selecting item 0 sends LVN_ITEMCHANGED, which turns the buttons on and fills the width box.
  SendMessageW(control, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
  SetFocus(control);
}

INT_PTR ColumnSettingsDialog::onNotify(int id, NMHDR* header) {
  if (id != IDC_COLUMNS_LIST || header == nullptr) return 0;
  if (header->code == NM_DBLCLK) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    // A double-click on an item flips its check; a click on empty space gives an item below 0 and
    // is ignored.
    if (click->iItem >= 0 && click->iItem < itemCount()) setChecked(click->iItem, !isChecked(click->iItem));
  } else if (header->code == LVN_ITEMCHANGED) {
    onItemChanged(*reinterpret_cast<const NMLISTVIEW*>(header));
  }
  return 0;
}

void ColumnSettingsDialog::onItemChanged(const NMLISTVIEW& change) {
  // Only state changes of a single item are considered; an iItem of -1 stands for every item.
  if (!(change.uChanged & LVIF_STATE) || change.iItem < 0) return;
  const bool becameSelected = (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED);
  // The XOR keeps the bits that changed; a change in the state image is a change of check.
  const bool checkChanged = ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
  if (!becameSelected && !checkChanged) return;

  const int item = change.iItem;
  // The current selection is read again, because a change of check can also come for an item that
  // is not selected.
  const bool selected = (SendMessageW(listControl(), LVM_GETITEMSTATE, item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  if (selected) {
    const bool checked = isChecked(item);
    enableControl(IDC_COLUMNS_SHOW, !checked);
    enableControl(IDC_COLUMNS_HIDE, checked);
  }
  if (becameSelected) {
    enableControl(IDC_COLUMNS_MOVE_UP, item > 0);
    enableControl(IDC_COLUMNS_MOVE_DOWN, item < itemCount() - 1);
    const int column = columnOfItem(item);
    if (column >= 0) {
      // The flag keeps the EN_CHANGE that SetDlgItemInt sends from being taken as a typed width.
      writingWidth_ = true;
      SetDlgItemInt(handle_, IDC_COLUMNS_WIDTH, static_cast<UINT>(working_[static_cast<std::size_t>(column)].width), FALSE);
      writingWidth_ = false;
    }
  }
}

INT_PTR ColumnSettingsDialog::onCommand(int code, int id, HWND control) {
  if (code == EN_CHANGE && id == IDC_COLUMNS_WIDTH) {
    if (!writingWidth_) takeTypedWidth();
    return 0;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_COLUMNS_DEFAULT: restoreDefaults(); return 0;
      case IDC_COLUMNS_MOVE_UP: moveSelected(-1); return 0;
      case IDC_COLUMNS_MOVE_DOWN: moveSelected(1); return 0;
      case IDC_COLUMNS_SHOW: checkSelected(true); return 0;
      case IDC_COLUMNS_HIDE: checkSelected(false); return 0;
      default: break;
    }
  }
  return DataDialog::onCommand(code, id, control);  // OK (through exchange) and Cancel
}

void ColumnSettingsDialog::takeTypedWidth() {
  BOOL isNumber = FALSE;
  const UINT width = GetDlgItemInt(handle_, IDC_COLUMNS_WIDTH, &isNumber, FALSE);
  // An empty box, 0, or a number above kMaxWidth leaves the stored width as it was.
  if (!isNumber || width < 1 || width > kMaxWidth) return;  // 0 or nothing keeps the width
  // A typed width applies only while exactly one item is selected.
  if (SendMessageW(listControl(), LVM_GETSELECTEDCOUNT, 0, 0) != 1) return;
  const int column = columnOfItem(selectedItem());
  if (column >= 0) working_[static_cast<std::size_t>(column)].width = width16(static_cast<int>(width));
}

void ColumnSettingsDialog::restoreDefaults() {
  const auto& columns = list_.columns();
  for (std::size_t j = 0; j < working_.size(); ++j) {
    // Columns with no definition get kShownWidth; every position goes back to column order.
    const int width = j < columns.size() ? columns[j].defaultWidth : kShownWidth;
    working_[j] = listview::ColumnLayout::Entry{width16(width), static_cast<std::int16_t>(j)};
  }
  fillList();
}

void ColumnSettingsDialog::checkSelected(bool on) {
  const int count = itemCount();
  for (int item = 0; item < count; ++item)
    if (SendMessageW(listControl(), LVM_GETITEMSTATE, item, LVIS_SELECTED) & LVIS_SELECTED) setChecked(item, on);
}

void ColumnSettingsDialog::moveSelected(int step) {
  const HWND control = listControl();
  const int count = itemCount();
  auto selected = [&](int item) { return (SendMessageW(control, LVM_GETITEMSTATE, item, LVIS_SELECTED) & LVIS_SELECTED) != 0; };
  if (step < 0) {
    // Walking from the top lets adjacent selected items move together: items 2 and 3 moving up
    // become 1 and 3, and then 1 and 2.
    for (int item = 1; item < count; ++item)
      if (selected(item)) swapItems(item, item - 1);
  } else {
    // Moving down walks from the bottom for the same reason.
    for (int item = count - 2; item >= 0; --item)
      if (selected(item)) swapItems(item, item + 1);
  }
  const int now = selectedItem();
  // Scrolls the first selected item into view after the move.
  if (now >= 0) SendMessageW(control, LVM_ENSUREVISIBLE, now, FALSE);
}

void ColumnSettingsDialog::swapItems(int a, int b) {
  const HWND control = listControl();
  struct Item {
    LVITEMW record{};
    wchar_t text[256] = {};
  };
  Item items[2];
  const int indexes[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    LVITEMW& record = items[k].record;
    record.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
    record.iItem = indexes[k];
    // All state bits are fetched, the check box image among them.
    record.stateMask = static_cast<UINT>(-1);
    record.pszText = items[k].text;
    record.cchTextMax = 256;
    // If either item cannot be read, neither one is changed.
    if (!SendMessageW(control, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record))) return;
  }
  // Text, parameter and image first, then the state, so that the selection notice of the new
  // place already finds the item's own column there.
  for (int k = 0; k < 2; ++k) {
    LVITEMW record = items[1 - k].record;
    record.iItem = indexes[k];
    record.pszText = items[1 - k].text;
    record.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    SendMessageW(control, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
  }
  // The item taking the selection is set last: in a single-selection list it takes it away
  // from the other one.
  const int order[2] = {(items[0].record.state & LVIS_SELECTED) ? 0 : 1, (items[0].record.state & LVIS_SELECTED) ? 1 : 0};
  for (const int k : order) {
    LVITEMW state{};
    state.stateMask = static_cast<UINT>(-1);
    state.state = items[1 - k].record.state;
    SendMessageW(control, LVM_SETITEMSTATE, indexes[k], reinterpret_cast<LPARAM>(&state));
  }
}

void ColumnSettingsDialog::exchange(bool toControls) {
  // Nothing is written to the controls: fillList filled them at opening.
  if (toControls) return;  // the list is filled at opening
  const int count = itemCount();
  for (int item = 0; item < count; ++item) {
    const int column = columnOfItem(item);
    if (column < 0) continue;
    listview::ColumnLayout::Entry& entry = working_[static_cast<std::size_t>(column)];
    // The item's place in the list becomes the column's display position.
    entry.position = static_cast<std::int16_t>(item);
    if (!isChecked(item)) {
      entry.width = 0;
    } else if (entry.width <= 0) {
      // A column checked without a width gets kShownWidth, so it does not stay hidden.
      entry.width = width16(kShownWidth);
    }
  }
}

bool runColumnSettings(listview::ReportListView& list, HWND owner) {
  // The layout is refreshed first, so that the working copy starts from the list as it now stands.
  list.readLayout();
  ColumnSettingsDialog dialog(list);
  const bool ok = dialog.runModal(owner);
  if (ok) {
    // The layout is stored before it is applied and before the visible columns are worked out
    // again from it.
    list.layout() = dialog.workingLayout();
    list.applyLayout();
    list.recomputeVisibleColumns();
    list.redrawAll();
  }
  // The focus returns to the list whether the dialog ended with OK or Cancel.
  list.focus();
  return ok;
}

}  // namespace korvane::dialogs
