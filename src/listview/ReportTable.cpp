/*
 * Implements the table's set-up, row appending with progress reports, visible-row counting, the
 * stored-layout fallback for column placement, the ordering of visible columns, and layout
 * persistence. resetColumns builds the descriptors, the export column info and a fresh layout from
 * columnTable. addRow feeds onRowAdded, and updateView counts the visible rows before resorting.
 * persistLayout exchanges the layout bytes and the primary sort key with a settings store, and
 * applies a found layout only when reading.
 */
#include "listview/ReportTable.h"

#include <algorithm>

#include "export/ExportText.h"

namespace korvane::listview {

ReportTable::ReportTable(std::unique_ptr<RowStore> rows, SortKey defaultSort)
    : rows_(std::move(rows)), defaultSort_(defaultSort), primary_(defaultSort) {}

ReportTable::~ReportTable() = default;

void ReportTable::resetColumns() {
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
    exportColumns_.push_back(exporting::ExportColumnInfo{definition.noWrap, definition.textWidth, definition.builtInTitle});
  }
  // The layout gets one entry per column, and every column counts as visible in index order until
  // recomputeVisibleColumns runs.
  layout_ = ColumnLayout(columns_.size());
  visibleColumns_.clear();
  for (int c = 0; c < columnCount(); ++c) visibleColumns_.push_back(c);
}

// ---- Rows ------------------------------------------------------------------------------------

ReportRow& ReportTable::addRow(const ReportRow& record) {
  ReportRow& stored = rows_->append(record);
  // Both images are reset on the stored copy, whatever the producer's record held.
  stored.image = -1;
  stored.stateImage = -1;
  onRowAdded();
  return stored;
}

void ReportTable::onRowAdded() {
  const int count = rowCount();
  // Reports only on exact multiples of kProgressStep: a count of 100 reports, 101 does not.
  if (!progress_ || count % kProgressStep != 0) return;
  const std::u16string format = progressFormat();
  if (format.empty()) return;
  progress_(count, exporting::formatCount(format, count));
}

bool ReportTable::isRowVisible(const ReportRow& row, std::size_t) const {
  return !(quickFilterInUse() && row.hiddenByFilter());
}

int ReportTable::compare(const ReportRow&, const ReportRow&, int) const { return kCompareTexts; }

void ReportTable::countVisibleRows() {
  int visible = 0;
  for (std::size_t i = 0; i < rows_->count(); ++i)
    if (isRowVisible(rows_->at(i), i)) ++visible;
  visibleRowCount_ = visible;
}

// Rows are counted before the resort so that the sort sees the current visible count; the reselect
// flag is unused here.
void ReportTable::updateView(bool) {
  countVisibleRows();
  resort();
}

// ---- Visible columns -------------------------------------------------------------------------

bool ReportTable::columnPlacement(int column, int& width, int& position) const {
  // A column outside the layout answers false, so recomputeVisibleColumns treats it as hidden.
  if (column < 0 || static_cast<std::size_t>(column) >= layout_.size()) return false;
  width = layout_[static_cast<std::size_t>(column)].width;
  position = layout_[static_cast<std::size_t>(column)].position;
  return true;
}

void ReportTable::recomputeVisibleColumns() {
  const int count = columnCount();
  std::vector<int> positions(static_cast<std::size_t>(count), -1);  // -1: hidden
  for (int c = 0; c < count; ++c) {
    int width = 0;
    int position = 0;
    if (!columnPlacement(c, width, position) || width <= 0) continue;
    // Out-of-range positions are clamped: with 5 columns, a position of 9 becomes 4.
    positions[static_cast<std::size_t>(c)] = std::clamp(position, 0, count - 1);
  }
  visibleColumns_.clear();
  // Columns sharing a position are all kept, lower index first: positions {1,0,1} give the order
  // 1, 0, 2.
  for (int p = 0; p < count; ++p)
    for (int c = 0; c < count; ++c)
      if (positions[static_cast<std::size_t>(c)] == p) visibleColumns_.push_back(c);
}

// ---- Column layout ---------------------------------------------------------------------------

void ReportTable::resetLayoutToDefaults() {
  for (std::size_t j = 0; j < layout_.size() && j < columns_.size(); ++j)
    layout_[j] = ColumnLayout::Entry{static_cast<std::int16_t>(columns_[j].defaultWidth), static_cast<std::int16_t>(j)};
}

void ReportTable::applyLayout() {
  if (!layout_.isUsable()) {
    resetLayoutToDefaults();
    return;
  }
  for (std::size_t j = 0; j < layout_.size() && j < columns_.size(); ++j)
    if (!ColumnLayout::widthApplies(layout_[j].width))
      layout_[j].width = static_cast<std::int16_t>(columns_[j].defaultWidth);
}

void ReportTable::persistLayout(config::SettingsStore& store) {
  const bool writing = store.isWriting();
  // When writing, the control's current widths and positions are first read into the layout.
  if (writing) readLayout();
  std::vector<std::uint8_t> bytes = layout_.toBytes();
  const bool found = store.exchangeBytes(u"Columns", bytes.data(), bytes.size());
  std::int32_t sort = static_cast<std::int32_t>(primary_.value);
  store.exchangeInt(u"Sort", sort, static_cast<std::int32_t>(defaultSort_.value));
  if (writing) return;
  // The sort key is taken even when no "Columns" entry was found; the layout only changes when one
  // was.
  primary_ = SortKey{static_cast<std::uint32_t>(sort)};
  if (found) {
    layout_.fromBytes(bytes);
    applyLayout();
  }
}

}  // namespace korvane::listview
