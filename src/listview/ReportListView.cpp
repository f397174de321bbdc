/*
 * Connects the report list engine to a ListControl. Item counts, selection, redraw, column
 * placement and sort marks go through control_ when it is set. When control_ is null they fall
 * back to the engine's own rows and columns, or do nothing. It also answers the control's painting
 * requests (cell text, type-ahead search, custom draw stages) and reads or applies the column
 * layout. initialize stores the control and resets the columns, so it runs before the rest.
 */
#include "listview/ReportListView.h"

#include <algorithm>
#include <chrono>

#include "base/StringOps.h"
#include "base/Text.h"
#include "export/ExportText.h"

namespace korvane::listview {

ReportListView::~ReportListView() = default;

void ReportListView::initialize(ListControl* control, int descendingImage) {
  control_ = control;
  headerImageAscending_ = 0;
  headerImageDescending_ = descendingImage;
  resetColumns();
}

// ---- Items -----------------------------------------------------------------------------------

int ReportListView::itemCount() const { return control_ ? control_->itemCount() : visibleRowCount(); }

int ReportListView::selectedCount() const { return control_ ? control_->selectedCount() : 0; }

bool ReportListView::isItemSelected(int item) const { return control_ && control_->isItemSelected(item); }

// Asks the control item by item and returns the first selected one, or -1 when nothing is selected
// or there is no control.
int ReportListView::firstSelectedItem() const {
  if (!control_) return -1;
  const int count = itemCount();
  for (int item = 0; item < count; ++item)
    if (control_->isItemSelected(item)) return item;
  return -1;
}

ReportRow* ReportListView::singleSelectedRow() {
  // Only a single selection counts. Its index is checked against rowCount as well, because the
  // control's item count is a separate number.
  if (selectedCount() != 1) return nullptr;
  const int item = firstSelectedItem();
  return item >= 0 && item < rowCount() ? &rowOfItem(item) : nullptr;
}

void ReportListView::setItemState(int item, std::uint32_t state, std::uint32_t mask) {
  if (control_) control_->setItemState(item, state, mask);
}

void ReportListView::clearItems() {
  setVisibleRowCount(0);
  if (control_) control_->setItemCount(0);
}

void ReportListView::redrawAll() {
  if (control_) control_->redrawItems(0, control_->itemCount());
}

void ReportListView::setRedraw(bool on) {
  if (control_) control_->setRedraw(on);
}

void ReportListView::focus() {
  if (control_) control_->focus();
}

void ReportListView::autoSizeColumns() {
  if (!control_) return;
  for (int c = 0; c < columnCount(); ++c) {
    int width = 0;
    int position = 0;
    // Only columns that read back with a positive width are auto-sized, so zero-width columns stay
    // at zero.
    if (control_->readColumn(c, width, position) && width > 0) control_->autoSizeColumn(c);
  }
}

void ReportListView::updateView(bool) {
  countVisibleRows();
  if (control_) control_->setItemCount(visibleRowCount());
  resort();
}

// ---- Painting --------------------------------------------------------------------------------

std::u16string_view ReportListView::itemText(int item, int column) {
  // Out-of-range requests get an empty view. Otherwise the view may point into paintText_, which
  // the next call clears.
  if (item < 0 || item >= rowCount() || column < 0 || column >= columnCount()) return {};
  paintText_.clear();
  return getText(rowOfItem(item), column, paintText_);
}

int ReportListView::findItem(const FindItemRequest& request) {
  const int count = itemCount() < rowCount() ? itemCount() : rowCount();
  // The result is -1 when the request asks for neither a prefix nor a whole-cell match.
  if (count <= 0 || !(request.prefix || request.whole)) return -1;
  // A negative start begins at item 0. For example, start 12 with 10 items begins at item 2.
  const int start = request.start < 0 ? 0 : request.start % count;
  std::u16string scratch;

  // One walk from the start item; false when the end is reached without wrapping.
  auto walk = [&](auto&& cellMatches, bool budgeted) -> int {
    const auto began = std::chrono::steady_clock::now();
    for (int k = 0; k < count; ++k) {
      // The budgeted walk checks the clock every 100 items and gives up with -1 once 500 ms have
      // passed.
      if (budgeted && k % 100 == 0 && std::chrono::steady_clock::now() - began > std::chrono::milliseconds(500))
        return -1;
      int item = start + k;
      // Without wrap the walk stops after the last item; with wrap, the items before start are
      // visited last.
      if (item >= count) {
        if (!request.wrap) return -1;
        item -= count;
      }
      const ReportRow& candidate = rowOfItem(item);
      for (int c = 0; c < columnCount(); ++c) {
        if (!isColumnSearchable(c)) continue;
        scratch.clear();
        if (cellMatches(getText(candidate, c, scratch))) return item;
      }
    }
    return -1;
  };

  const std::u16string_view typed = request.text;
  // The first pass is unbudgeted and case-insensitive: a cell matches when it begins with the
  // typed text, or equals it for whole-cell requests.
  const int found = walk(
      [&](std::u16string_view cell) {
        return request.prefix ? compareNoCaseN(cell, typed, typed.size()) == 0 : equalsNoCase(cell, typed);
      },
      false);
  if (found >= 0 || !request.prefix) return found;
  // Only prefix requests that found nothing get this second, time-limited pass, which accepts the
  // typed text anywhere in a cell.
  return walk([&](std::u16string_view cell) { return findTextNoCase(cell, typed) >= 0; }, true);
}

DrawAnswer ReportListView::onCustomDraw(DrawStage stage, CellDraw& cell) {
  switch (stage) {
    // Visible columns are recomputed once per paint cycle, before any item. The answers then ask
    // for item and sub-item notifications.
    case DrawStage::Prepaint: recomputeVisibleColumns(); return DrawAnswer::NotifyItemDraw;
    case DrawStage::ItemPrepaint: return DrawAnswer::NotifySubItemDraw;
    case DrawStage::SubItemPrepaint: customDrawSubItem(cell); return DrawAnswer::NewFont;
    case DrawStage::Other: break;
  }
  return DrawAnswer::Default;
}

// ---- The control's columns -------------------------------------------------------------------

bool ReportListView::columnPlacement(int column, int& width, int& position) const {
  return control_ ? control_->readColumn(column, width, position) : ReportTable::columnPlacement(column, width, position);
}

void ReportListView::showSortMark() {
  if (!control_) return;
  const SortKey primary = primarySortKey();
  // Every header's mark is cleared first. Then only the primary sort column gets the ascending or
  // descending image; a column number past the last gets none.
  for (int c = 0; c < columnCount(); ++c) control_->setHeaderImage(c, -1);
  if (primary.column() < columnCount())
    control_->setHeaderImage(primary.column(), primary.descending() ? headerImageDescending_ : headerImageAscending_);
}

void ReportListView::readLayout() {
  if (!control_) return;
  ColumnLayout& layout = this->layout();
  // Columns the control cannot read stay at width 0 and position 0, so two such columns make the
  // layout unusable.
  layout.clear();
  for (std::size_t j = 0; j < layout.size(); ++j) {
    int width = 0;
    int position = 0;
    if (!control_->readColumn(static_cast<int>(j), width, position)) continue;
    layout[j].width = static_cast<std::int16_t>(width);
    layout[j].position = static_cast<std::int16_t>(position);
  }
}

void ReportListView::applyLayout() {
  // The control keeps the widths and order it was given when the columns were inserted.
  if (!control_) {
    ReportTable::applyLayout();
    return;
  }
  const ColumnLayout& layout = this->layout();
  // A layout with two entries at position 0 is not applied at all.
  if (!layout.isUsable()) return;
  const int count = static_cast<int>(layout.size());
  // Columns are written in increasing display position, leftmost first. An entry whose position
  // lies outside 0..count-1 is never written.
  for (int p = 0; p < count; ++p) {
    for (int j = 0; j < count; ++j) {
      const ColumnLayout::Entry& entry = layout[static_cast<std::size_t>(j)];
      if (entry.position != p) continue;
      // A width outside 0..1999 is not sent; only the position is set then.
      control_->writeColumn(j, entry.width, entry.position, ColumnLayout::widthApplies(entry.width));
    }
  }
}

// ---- Export ----------------------------------------------------------------------------------

exporting::ExportResult ReportListView::exportToFile(std::u16string_view path, exporting::ExportFormat format,
                                                     bool noByteOrderMark, bool selectedOnly) {
  const int items = std::min(itemCount(), rowCount());
  // Rows are offered by item index. The filter drops unselected items when selectedOnly is set,
  // then asks isRowExportable. A negative count becomes zero.
  exporting::ExportRows rows{static_cast<std::size_t>(items < 0 ? 0 : items), [&](std::size_t item) {
                               const int i = static_cast<int>(item);
                               if (selectedOnly && !isItemSelected(i)) return false;
                               return isRowExportable(rowOfItem(i), item);
                             }};
  return runExport(path, format, !noByteOrderMark, rows);
}

}  // namespace korvane::listview
