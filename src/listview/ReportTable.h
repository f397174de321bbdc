#pragma once
// The report table: rows kept by value in one block, the column table and the user's column
// layout (persisted in the configuration), sorting in place, the quick filter's visibility and
// the exports of every row. It needs no window: the command-line export fills a table, sorts
// it and writes it; the list view (listview/ReportListView.h) shows one.
//
// A table derives from ReportTable, hands it a RowBlock of its row type, and answers the
// column table and the cell texts; every other hook has a working default. Without a view the
// visible columns come from the stored layout.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/SettingsStore.h"
#include "export/CellStyle.h"
#include "export/ExportFile.h"
#include "export/ExportOutput.h"
#include "export/RowWriter.h"
#include "listview/ColumnLayout.h"
#include "listview/ReportRow.h"
#include "listview/RowStore.h"

namespace korvane::listview {

class ReportTable {
 public:
  // compare answers this when the row has no comparison of its own for the column: the cell
  // texts are then compared, ignoring case.
  static constexpr int kCompareTexts = 255;
  static constexpr int kProgressStep = 50;

  // Loading progress: the row count and the table's progress format filled with it, every 50
  // rows. The window shows the text in its status bar; the command line on standard error.
  using ProgressCallback = std::function<void(int rowCount, std::u16string_view text)>;
  // A failed full export (exportAll): the path ("" for standard output) and the failure.
  using ErrorCallback = std::function<void(std::u16string_view path, const exporting::ExportResult& result)>;

  virtual ~ReportTable();
  ReportTable(const ReportTable&) = delete;
  ReportTable& operator=(const ReportTable&) = delete;

  // ---- Set-up -------------------------------------------------------------------------------

  // Takes the column table anew and resets the layout to width 100 and position = index.
  void resetColumns();
  void setProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  void setErrorCallback(ErrorCallback callback) { onError_ = std::move(callback); }

  int columnCount() const { return static_cast<int>(columns_.size()); }
  const std::vector<ColumnDescriptor>& columns() const { return columns_; }
  const std::vector<exporting::ExportColumnInfo>& exportColumns() const { return exportColumns_; }

  // ---- Rows ---------------------------------------------------------------------------------

  // Copies the record (image and state image set to -1) to the end of the row block, reports
  // progress, and answers the stored copy (valid until the next addRow). The producer may
  // reuse its record afterwards.
  ReportRow& addRow(const ReportRow& row);
  int rowCount() const { return static_cast<int>(rows_->count()); }
  std::size_t rowSize() const { return rows_->rowSize(); }
  // No range check: callers stay below rowCount.
  ReportRow& row(std::size_t index) { return rows_->at(index); }
  const ReportRow& row(std::size_t index) const { return rows_->at(index); }
  RowStore& rowStorage() { return *rows_; }
  const RowStore& rowStorage() const { return *rows_; }
  // rowCount = 0 before a load; the block's storage stays allocated.
  void clearRows() { rows_->clear(); }
  // Discards every row and frees the block.
  void releaseRows() { rows_->release(); }
  // The rows that isRowVisible lets through, as counted by the last updateView.
  int visibleRowCount() const { return visibleRowCount_; }

  // After a load and after every filter change: counts the visible rows and sorts again by the
  // current keys (which moves the visible rows to the front).
  virtual void updateView(bool reselect = false);

  // ---- Visible columns ----------------------------------------------------------------------

  // Reads every column's width and position (columnPlacement): the columns wider than 0, in
  // display order. Run before every paint and every export.
  void recomputeVisibleColumns();
  std::span<const int> visibleColumns() const { return visibleColumns_; }

  // ---- Column layout ------------------------------------------------------------------------

  ColumnLayout& layout() { return layout_; }
  const ColumnLayout& layout() const { return layout_; }
  // What a view shows into the layout. Default: nothing (the layout is what is shown).
  virtual void readLayout() {}
  // Makes the stored layout describe what a control would have shown: an ignored layout (two
  // or more columns at position 0) gives the default widths in column order, a width outside
  // 0-1999 the column's default width. A view applies the layout to its control instead.
  virtual void applyLayout();
  // "Columns" (the layout's bytes) and "Sort" (the primary key) in either direction; reading
  // applies a layout that was found.
  void persistLayout(config::SettingsStore& store);

  // ---- Sorting ------------------------------------------------------------------------------

  SortKey primarySortKey() const { return primary_; }
  void setPrimarySortKey(SortKey key) { primary_ = key; }
  SortKey defaultSort() const { return defaultSort_; }
  std::span<const SortKey> secondarySortKeys() const { return secondary_; }
  // LVN_COLUMNCLICK: a plain click sorts by the column (again: reverses it); with Shift it
  // adds the column as a secondary key (again: reverses that key).
  void onColumnClick(int column, bool shiftDown) { setSort(SortKey::of(column), false, shiftDown); }
  void setSort(SortKey key, bool keepDirection, bool addSecondary);
  // Sorts again with the current keys.
  void resort();
  // One command-line "/sort" value: a position among the visible columns (one or two
  // characters starting with a digit), else a column whose display or built-in title equals
  // the text ignoring case, else one whose title contains it (the last such column in both
  // cases), else column 0.
  void addSortKeyByName(std::u16string_view text, bool descending);
  // The column such a value names, or -1 when it names none (a position past the visible
  // columns, a text that no title equals or contains).
  int sortColumnOfName(std::u16string_view text);
  std::span<const SortKey> commandLineSortKeys() const { return commandLineKeys_; }
  // The command-line export's sort: nothing with "/nosort"; otherwise by the "/sort" keys, or
  // the primary key when there were none; every row takes part (no visible-first step).
  void sortForExport(bool noSort);
  // One key's comparison of two rows: the table's compare, or the cell texts ignoring case;
  // negated for a descending key. Columns outside the table compare equal.
  int compareOnKey(const ReportRow& a, const ReportRow& b, SortKey key) const;

  // ---- Export -------------------------------------------------------------------------------

  void setSaveEncoding(exporting::SaveEncoding encoding) { saveEncoding_ = encoding; }
  exporting::SaveEncoding saveEncoding() const { return saveEncoding_; }
  // The encoding of the export being written, or of the last one.
  exporting::TextEncoding outputEncoding() const { return outputEncoding_; }
  bool writeHeaderLine() const { return writeHeaderLine_; }

  // The command-line export: every row of the block in block order for which
  // includeInFullExport holds, always with a byte-order mark in UTF-16 and UTF-8. A failure
  // is also reported through the error callback.
  exporting::ExportResult exportAll(std::u16string_view path, exporting::ExportFormat format);

  // The horizontal HTML format's table start and title row, for a table's writeHtmlHeader.
  bool writeHtmlTableHead(exporting::ExportOutput& out) const;

  // ---- The table's operations (defaults are the engine's own behaviour) ----------------------

  // The static column table. Called by resetColumns.
  virtual std::vector<ColumnDefinition> columnTable() const = 0;
  // The text of a cell: `scratch` or any text that stays valid until the next call.
  virtual std::u16string_view getText(const ReportRow& row, int column, std::u16string& scratch) const = 0;
  // -1, 0 or +1, or kCompareTexts. Default: kCompareTexts for every column.
  virtual int compare(const ReportRow& a, const ReportRow& b, int column) const;
  // Fills values[i] for row i (values has one entry per row) so that the values, compared as
  // SortValue does, order the rows on the column as compare does, rows with equal values being
  // equal; answers false (the default) when the column has no such values. A sort then compares
  // numbers instead of calling compare for every pair of rows.
  virtual bool sortValues(int column, std::span<SortValue> values) const { return false; }
  // Whether a sort may fetch the column's texts once per row instead of once per comparison:
  // true only when compare answers kCompareTexts for every pair of rows on this column and
  // getText answers text that stays valid while the rows and the table's texts are unchanged
  // (a string pool's, never `scratch`). Much faster sorts of large tables. Default: no.
  virtual bool hasStableSortText(int column) const { return false; }
  // Whether the rows' "hidden by filter" flags count (the "UseQuickFilter" option). Default: no.
  virtual bool quickFilterInUse() const { return false; }
  // Default: not hidden by the quick filter while it is in use.
  virtual bool isRowVisible(const ReportRow& row, std::size_t index) const;
  // Default: isRowVisible.
  virtual bool isRowExportable(const ReportRow& row, std::size_t index) const { return isRowVisible(row, index); }
  // Default: every row.
  virtual bool includeInFullExport(const ReportRow&) const { return true; }
  // Collects the rows (the caller has emptied the block). Default: nothing.
  virtual void loadRows() {}
  // Called by addRow after each row: the progress text every 50 rows.
  virtual void onRowAdded();
  // A format with one "%d" for the row count, or "" for no progress text. Default: "".
  virtual std::u16string progressFormat() const { return {}; }

  // The table's title (HTML) and the XML root element's text. Defaults: "", and the title.
  virtual std::u16string title() const { return {}; }
  virtual std::u16string xmlRootName() const { return title(); }
  // Table-head colours of the HTML formats (kNoColor: none). Defaults: E0E0E0, none.
  virtual exporting::Color htmlHeaderBackground() const { return 0xE0E0E0; }
  virtual exporting::Color htmlHeaderTextColor() const { return exporting::kNoColor; }
  // The colours HTML cells are shaded with, left to right. Default: white only.
  virtual std::span<const exporting::Color> cellColorTable(exporting::ExportFormat format) const;
  // Style of one HTML cell at a display position; `style` arrives with every field "none".
  // Default: the background from the gradient of cellColorTable over the columns.
  virtual void cellStyle(exporting::ExportFormat format, int displayPosition, const ReportRow& row,
                         exporting::CellStyle& style) const;
  // May change a cell's escaped HTML text. Default: nothing.
  virtual void postProcessCell(std::u16string& escaped, const ReportRow& row, int column) const;
  // The HTML page around the rows (formats 5 and 6). Defaults: nothing. Tables call
  // exporting::writeHtmlPageHead and, for format 5, writeHtmlTableHead from their header.
  virtual bool writeHtmlHeader(exporting::ExportOutput& out, exporting::ExportFormat format) const;
  virtual bool writeHtmlFooter(exporting::ExportOutput& out, exporting::ExportFormat format) const;
  // The fields of a timeline record, in order; none (the default) when the table writes no
  // timeline, and a timeline export then fails as a bad format. The column layout does not
  // apply to them.
  virtual std::vector<exporting::TimelineField> timelineFields() const { return {}; }
  // One value per field of timelineFields for a row.
  virtual void timelineValues(const ReportRow&, std::vector<std::u16string>& values) const { values.clear(); }

 protected:
  // `rows` is the block of the table's row type; `defaultSort` the primary key when the
  // configuration has none.
  explicit ReportTable(std::unique_ptr<RowStore> rows, SortKey defaultSort = SortKey{});

  // Where a view shows a column: false when it cannot tell. Default: the stored layout.
  virtual bool columnPlacement(int column, int& width, int& position) const;
  // What a view does when the primary key changed, and after a sort. Defaults: nothing.
  virtual void showSortMark() {}
  virtual void redrawAll() {}

  // Counts the rows isRowVisible lets through (updateView's first step).
  void countVisibleRows();
  void setVisibleRowCount(int count) { visibleRowCount_ = count; }
  // The rows of a table written as they are: in block order, or the first `count` rows each
  // when `include` holds.
  exporting::ExportResult runExport(std::u16string_view path, exporting::ExportFormat format, bool byteOrderMark,
                                    const exporting::ExportRows& rows);

 private:
  void sortRows(std::span<const SortKey> keys, bool visibleFirst);
  // Each row's rank on one ascending key (ranks[i] for row i; equal rows share a rank, ranks
  // order as the rows do); answers the number of ranks.
  std::uint32_t rankRows(int column, std::vector<std::uint32_t>& ranks) const;
  bool rankByTexts(int column, std::vector<std::uint32_t>& ranks, std::uint32_t& distinct) const;
  void resetLayoutToDefaults();

  std::unique_ptr<RowStore> rows_;
  ProgressCallback progress_;
  ErrorCallback onError_;

  std::vector<ColumnDescriptor> columns_;
  std::vector<exporting::ExportColumnInfo> exportColumns_;
  std::vector<int> visibleColumns_;
  ColumnLayout layout_;
  int visibleRowCount_ = 0;

  SortKey defaultSort_;
  SortKey primary_;
  std::vector<SortKey> secondary_;
  std::vector<SortKey> commandLineKeys_;

  exporting::SaveEncoding saveEncoding_ = exporting::SaveEncoding::Default;
  exporting::TextEncoding outputEncoding_ = exporting::TextEncoding::Utf16;
  bool writeHeaderLine_ = true;

  mutable std::u16string compareTextA_;
  mutable std::u16string compareTextB_;
};

}  // namespace korvane::listview
