#include "listview/ReportListView.h"

#include <algorithm>
#include <chrono>

#include "base/StringOps.h"
#include "base/Text.h"
#include "listview/ExportText.h"

namespace korvane::listview {

ReportListView::ReportListView(std::unique_ptr<RowStore> rows, SortKey defaultSort)
    : rows_(std::move(rows)), defaultSort_(defaultSort), primary_(defaultSort) {}

ReportListView::~ReportListView() = default;

void ReportListView::initialize(ListControl* control, int descendingImage) {
  control_ = control;
  columns_.clear();
  exportColumns_.clear();
  const std::vector<ColumnDefinition> table = columnTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ColumnDefinition& definition = table[i];
    ColumnDescriptor descriptor;
    descriptor.index = static_cast<std::int32_t>(i);
    descriptor.defaultWidth = definition.defaultWidth;
    descriptor.title = definition.displayTitle;
    columns_.push_back(std::move(descriptor));
    exportColumns_.push_back(ExportColumnInfo{definition.noWrap, definition.textWidth, definition.builtInTitle});
  }
  headerImageAscending_ = 0;
  headerImageDescending_ = descendingImage;
  layout_ = ColumnLayout(columns_.size());
  visibleColumns_.clear();
  for (int c = 0; c < columnCount(); ++c) visibleColumns_.push_back(c);
}

// ---- Rows ------------------------------------------------------------------------------------

ReportRow& ReportListView::addRow(const ReportRow& record) {
  ReportRow& stored = rows_->append(record);
  stored.image = -1;
  stored.stateImage = -1;
  onRowAdded();
  return stored;
}

void ReportListView::onRowAdded() {
  const int count = rowCount();
  if (!progress_ || count % kProgressStep != 0) return;
  const std::u16string format = progressFormat();
  if (format.empty()) return;
  progress_(count, formatCount(format, count));
}

bool ReportListView::isRowVisible(const ReportRow& row, std::size_t) const {
  return !(quickFilterInUse() && row.hiddenByFilter());
}

int ReportListView::compare(const ReportRow&, const ReportRow&, int) const { return kCompareTexts; }

// ---- Items -----------------------------------------------------------------------------------

int ReportListView::itemCount() const { return control_ ? control_->itemCount() : visibleRowCount_; }

int ReportListView::selectedCount() const { return control_ ? control_->selectedCount() : 0; }

bool ReportListView::isItemSelected(int item) const { return control_ && control_->isItemSelected(item); }

int ReportListView::firstSelectedItem() const {
  if (!control_) return -1;
  const int count = itemCount();
  for (int item = 0; item < count; ++item)
    if (control_->isItemSelected(item)) return item;
  return -1;
}

ReportRow* ReportListView::singleSelectedRow() {
  if (selectedCount() != 1) return nullptr;
  const int item = firstSelectedItem();
  return item >= 0 && item < rowCount() ? &rowOfItem(item) : nullptr;
}

void ReportListView::setItemState(int item, std::uint32_t state, std::uint32_t mask) {
  if (control_) control_->setItemState(item, state, mask);
}

void ReportListView::clearItems() {
  visibleRowCount_ = 0;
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
    if (control_->readColumn(c, width, position) && width > 0) control_->autoSizeColumn(c);
  }
}

void ReportListView::updateView(bool) {
  int visible = 0;
  for (std::size_t i = 0; i < rows_->count(); ++i)
    if (isRowVisible(rows_->at(i), i)) ++visible;
  visibleRowCount_ = visible;
  if (control_) control_->setItemCount(visible);
  resort();
}

// ---- Painting --------------------------------------------------------------------------------

std::u16string_view ReportListView::itemText(int item, int column) {
  if (item < 0 || item >= rowCount() || column < 0 || column >= columnCount()) return {};
  paintText_.clear();
  return getText(rowOfItem(item), column, paintText_);
}

int ReportListView::findItem(const FindItemRequest& request) {
  const int count = itemCount() < rowCount() ? itemCount() : rowCount();
  if (count <= 0 || !(request.prefix || request.whole)) return -1;
  const int start = request.start < 0 ? 0 : request.start % count;
  std::u16string scratch;

  // One walk from the start item; false when the end is reached without wrapping.
  auto walk = [&](auto&& cellMatches, bool budgeted) -> int {
    const auto began = std::chrono::steady_clock::now();
    for (int k = 0; k < count; ++k) {
      if (budgeted && k % 100 == 0 && std::chrono::steady_clock::now() - began > std::chrono::milliseconds(500))
        return -1;
      int item = start + k;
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
  const int found = walk(
      [&](std::u16string_view cell) {
        return request.prefix ? compareNoCaseN(cell, typed, typed.size()) == 0 : equalsNoCase(cell, typed);
      },
      false);
  if (found >= 0 || !request.prefix) return found;
  return walk([&](std::u16string_view cell) { return findTextNoCase(cell, typed) >= 0; }, true);
}

DrawAnswer ReportListView::onCustomDraw(DrawStage stage, CellDraw& cell) {
  switch (stage) {
    case DrawStage::Prepaint: recomputeVisibleColumns(); return DrawAnswer::NotifyItemDraw;
    case DrawStage::ItemPrepaint: return DrawAnswer::NotifySubItemDraw;
    case DrawStage::SubItemPrepaint: customDrawSubItem(cell); return DrawAnswer::NewFont;
    case DrawStage::Other: break;
  }
  return DrawAnswer::Default;
}

// ---- Visible columns -------------------------------------------------------------------------

void ReportListView::recomputeVisibleColumns() {
  const int count = columnCount();
  std::vector<int> positions(static_cast<std::size_t>(count), -1);  // -1: hidden
  for (int c = 0; c < count; ++c) {
    int width = 0;
    int position = 0;
    if (control_) {
      if (!control_->readColumn(c, width, position)) continue;
    } else if (static_cast<std::size_t>(c) < layout_.size()) {
      width = layout_[static_cast<std::size_t>(c)].width;
      position = layout_[static_cast<std::size_t>(c)].position;
    } else {
      continue;
    }
    if (width <= 0) continue;
    positions[static_cast<std::size_t>(c)] = std::clamp(position, 0, count - 1);
  }
  visibleColumns_.clear();
  for (int p = 0; p < count; ++p)
    for (int c = 0; c < count; ++c)
      if (positions[static_cast<std::size_t>(c)] == p) visibleColumns_.push_back(c);
}

// ---- Column layout ---------------------------------------------------------------------------

void ReportListView::readLayout() {
  if (!control_) return;
  layout_.clear();
  for (std::size_t j = 0; j < layout_.size(); ++j) {
    int width = 0;
    int position = 0;
    if (!control_->readColumn(static_cast<int>(j), width, position)) continue;
    layout_[j].width = static_cast<std::int16_t>(width);
    layout_[j].position = static_cast<std::int16_t>(position);
  }
}

void ReportListView::resetLayoutToDefaults() {
  for (std::size_t j = 0; j < layout_.size() && j < columns_.size(); ++j)
    layout_[j] = ColumnLayout::Entry{static_cast<std::int16_t>(columns_[j].defaultWidth), static_cast<std::int16_t>(j)};
}

void ReportListView::applyLayout() {
  if (!layout_.isUsable()) {
    // The control keeps the widths and order it was given when the columns were inserted.
    if (!control_) resetLayoutToDefaults();
    return;
  }
  if (!control_) {
    for (std::size_t j = 0; j < layout_.size() && j < columns_.size(); ++j)
      if (!ColumnLayout::widthApplies(layout_[j].width))
        layout_[j].width = static_cast<std::int16_t>(columns_[j].defaultWidth);
    return;
  }
  const int count = static_cast<int>(layout_.size());
  for (int p = 0; p < count; ++p) {
    for (int j = 0; j < count; ++j) {
      const ColumnLayout::Entry& entry = layout_[static_cast<std::size_t>(j)];
      if (entry.position != p) continue;
      control_->writeColumn(j, entry.width, entry.position, ColumnLayout::widthApplies(entry.width));
    }
  }
}

void ReportListView::persistLayout(config::SettingsStore& store) {
  const bool writing = store.isWriting();
  if (writing) readLayout();
  std::vector<std::uint8_t> bytes = layout_.toBytes();
  const bool found = store.exchangeBytes(u"Columns", bytes.data(), bytes.size());
  std::int32_t sort = static_cast<std::int32_t>(primary_.value);
  store.exchangeInt(u"Sort", sort, static_cast<std::int32_t>(defaultSort_.value));
  if (writing) return;
  primary_ = SortKey{static_cast<std::uint32_t>(sort)};
  if (found) {
    layout_.fromBytes(bytes);
    applyLayout();
  }
}

}  // namespace korvane::listview
