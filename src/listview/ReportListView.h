#pragma once
// The report list engine: rows kept by value in one block, served to an owner-data list view
// control (when there is one), sorted in place with the visible rows first, exported to files
// (the rows go through the RowWriter, the list answering as its ExportTable), with the user's
// column layout persisted in the configuration.
//
// A list derives from ReportListView, hands the engine a RowBlock of its row type, and answers
// the column table and the cell texts; every other hook has a working default. The engine
// works the same without a control (the command-line export): the visible columns then come
// from the stored layout, and item i is the i-th visible row.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/SettingsStore.h"
#include "listview/ColumnLayout.h"
#include "listview/ExportOutput.h"
#include "listview/ListControl.h"
#include "listview/ReportRow.h"
#include "listview/RowStore.h"
#include "listview/RowWriter.h"

namespace korvane::listview {

// What an export answers. A failed export never reports success, whatever it wrote before.
struct ExportResult {
  enum class Failure {
    None,
    BadFormat,  // not a format 1-7; nothing was opened
    Create,     // the file (or standard output) could not be opened; nothing was written
    Write,      // a write failed; the file holds what was written before
  };
  Failure failure = Failure::None;
  // The system's error number for Create; 0 (the thread's last error) for Write.
  std::uint32_t systemError = 0;

  bool succeeded() const { return failure == Failure::None; }
  explicit operator bool() const { return succeeded(); }
};

// One LVN_ODFINDITEMW request: the typed text, the item to start from, and its flags.
struct FindItemRequest {
  std::u16string_view text;
  int start = 0;
  bool prefix = false;  // LVFI_PARTIAL or LVFI_SUBSTRING: the cell begins with the text
  bool whole = false;   // LVFI_STRING: the cell equals the text
  bool wrap = false;    // LVFI_WRAP
};

// One Find Next request of the find dialog: the search text and the dialog's three options.
struct FindQuery {
  std::u16string text;
  bool down = true;        // FR_DOWN: walk towards the last item
  bool matchCase = false;  // FR_MATCHCASE
  bool wholeWord = false;  // FR_WHOLEWORD: a cell must equal the text as a whole
};

// NM_CUSTOMDRAW: the stages the engine answers, its answers, and one cell being drawn.
enum class DrawStage { Prepaint, ItemPrepaint, SubItemPrepaint, Other };
enum class DrawAnswer { NotifyItemDraw, NotifySubItemDraw, NewFont, Default };
struct CellDraw {
  int item = 0;    // the row's position in the view (dwItemSpec)
  int column = 0;  // iSubItem
  Color textColor = kNoColor;   // clrText; kNoColor leaves the control's colour
  Color background = kNoColor;  // clrTextBk
};

class ReportListView : public ExportTable {
 public:
  // compare answers this when the row has no comparison of its own for the column: the cell
  // texts are then compared, ignoring case.
  static constexpr int kCompareTexts = 255;
  static constexpr int kProgressStep = 50;

  // Loading progress: the row count and the list's progress format filled with it, every 50
  // rows. The window shows the text in its status bar; the command line on standard error.
  using ProgressCallback = std::function<void(int rowCount, std::u16string_view text)>;
  // A failed full export (exportAll): the path ("" for standard output) and the failure.
  using ErrorCallback = std::function<void(std::u16string_view path, const ExportResult& result)>;

  virtual ~ReportListView();
  ReportListView(const ReportListView&) = delete;
  ReportListView& operator=(const ReportListView&) = delete;

  // ---- Set-up -------------------------------------------------------------------------------

  // Takes the column table, resets the layout to width 100 and position = index, and keeps the
  // control (null: none, as in the command-line export). The window calls it right after the
  // control exists (descending mark image 1), then inserts one column per descriptor.
  void initialize(ListControl* control, int descendingImage = 1);
  ListControl* control() const { return control_; }
  void setProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  void setErrorCallback(ErrorCallback callback) { onError_ = std::move(callback); }

  int columnCount() const { return static_cast<int>(columns_.size()); }
  const std::vector<ColumnDescriptor>& columns() const override { return columns_; }
  const std::vector<ExportColumnInfo>& exportColumns() const override { return exportColumns_; }
  int headerImageAscending() const { return headerImageAscending_; }
  int headerImageDescending() const { return headerImageDescending_; }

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

  // ---- Items (item i of the control is row i: the visible rows are kept at the front) --------

  ReportRow& rowOfItem(int item) { return row(static_cast<std::size_t>(item)); }
  // The control's item count; without a control, the visible rows counted by updateView.
  int itemCount() const;
  int selectedCount() const;
  bool isItemSelected(int item) const;
  // The lowest selected item, or -1.
  int firstSelectedItem() const;
  // The row of the selected item when exactly one is selected, else null.
  ReportRow* singleSelectedRow();
  void setItemState(int item, std::uint32_t state, std::uint32_t mask);
  void selectAll() { setItemState(-1, item_state::selected, item_state::selected); }
  void deselectAll() { setItemState(-1, 0, item_state::selected); }
  void clearItems();
  void redrawAll();
  void setRedraw(bool on);
  void focus();
  // Every column wider than 0 sized to its content; hidden columns stay hidden.
  void autoSizeColumns();

  // After a load and after every filter change: counts the visible rows, tells the control,
  // and sorts again by the current keys (which moves the visible rows to the front).
  virtual void updateView(bool reselect = false);

  // ---- What the control asks while it paints ------------------------------------------------

  // LVN_GETDISPINFOW: the text of a cell (valid until the next call), the row's icon.
  std::u16string_view itemText(int item, int column);
  int itemImage(int item) { return rowImage(rowOfItem(item)); }
  // LVN_ODFINDITEMW: the item that matches the typed text, or -1.
  int findItem(const FindItemRequest& request);
  // NM_CUSTOMDRAW.
  DrawAnswer onCustomDraw(DrawStage stage, CellDraw& cell);

  // ---- Find ---------------------------------------------------------------------------------

  // The find dialog's search text buffer, 256 characters with its terminator.
  static constexpr std::size_t kFindTextCapacity = 256;

  // Selects the next item whose row matches: from the item after (down) or before (up) the
  // first selected item, or from item 0 with no selection, wrapping round once. The match
  // becomes the only selected item, focused and scrolled into view. False (and nothing
  // changed) when no item matches or the list is empty. Keeps the text as findText.
  bool findNext(const FindQuery& query);
  // The last search text (at most 255 characters): what a reopened find dialog offers.
  std::u16string& findText() { return findText_; }
  const std::u16string& findText() const { return findText_; }

  // ---- Visible columns ----------------------------------------------------------------------

  // Reads every column's width and position from the control (without one, from the layout):
  // the columns wider than 0, in display order. Run before every paint and every export.
  void recomputeVisibleColumns();
  std::span<const int> visibleColumns() const override { return visibleColumns_; }

  // ---- Column layout ------------------------------------------------------------------------

  ColumnLayout& layout() { return layout_; }
  const ColumnLayout& layout() const { return layout_; }
  // The control's widths and positions into the layout (nothing without a control).
  void readLayout();
  // The layout onto the control. A layout with two or more columns at position 0 is ignored;
  // a width outside 0-1999 restores only the position. Without a control the stored layout is
  // made to describe what the control would have shown (an ignored layout gives the default
  // widths in column order, an unusable width the column's default width).
  void applyLayout();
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
  // One key's comparison of two rows: the list's compare, or the cell texts ignoring case;
  // negated for a descending key. Columns outside the table compare equal.
  int compareOnKey(const ReportRow& a, const ReportRow& b, SortKey key) const;

  // ---- Export -------------------------------------------------------------------------------

  void setSaveEncoding(SaveEncoding encoding) { saveEncoding_ = encoding; }
  SaveEncoding saveEncoding() const { return saveEncoding_; }
  // The encoding of the export being written, or of the last one.
  TextEncoding outputEncoding() const { return outputEncoding_; }
  bool writeHeaderLine() const { return writeHeaderLine_; }

  // The interactive export: the control's items in display order (only the selected ones when
  // asked), each when isRowExportable. An empty path writes to standard output.
  ExportResult exportToFile(std::u16string_view path, ExportFormat format, bool noByteOrderMark, bool selectedOnly);
  // The command-line export: every row of the block in block order for which
  // includeInFullExport holds, always with a byte-order mark in UTF-16 and UTF-8. A failure
  // is also reported through the error callback.
  ExportResult exportAll(std::u16string_view path, ExportFormat format);

  // ---- The list's operations (defaults are the engine's own behaviour) ----------------------

  // The static column table. Called by initialize.
  virtual std::vector<ColumnDefinition> columnTable() const = 0;
  // The text of a cell: `scratch` or any text that stays valid until the next call.
  std::u16string_view getText(const ReportRow& row, int column, std::u16string& scratch) const override = 0;
  // -1, 0 or +1, or kCompareTexts. Default: kCompareTexts for every column.
  virtual int compare(const ReportRow& a, const ReportRow& b, int column) const;
  // Whether a sort may fetch the column's texts once per row instead of once per comparison:
  // true only when compare answers kCompareTexts for every pair of rows on this column and
  // getText answers text that stays valid while the rows and the list's texts are unchanged
  // (a string pool's, never `scratch`). Much faster sorts of large lists. Default: no.
  virtual bool hasStableSortText(int column) const { return false; }
  // Whether the rows' "hidden by filter" flags count (the "UseQuickFilter" option). Default: no.
  virtual bool quickFilterInUse() const { return false; }
  // Default: not hidden by the quick filter while it is in use.
  virtual bool isRowVisible(const ReportRow& row, std::size_t index) const;
  // Default: isRowVisible.
  virtual bool isRowExportable(const ReportRow& row, std::size_t index) const { return isRowVisible(row, index); }
  // Default: every row.
  virtual bool includeInFullExport(const ReportRow&) const { return true; }
  // Small icon index of a row. Default: 0.
  virtual int rowImage(const ReportRow&) const { return 0; }
  // Whether one of the row's searchable cells (hidden columns included) matches the query:
  // contains its text, or with wholeWord equals it; case is ignored (ASCII letters only)
  // unless matchCase.
  virtual bool rowMatchesFind(const ReportRow& row, const FindQuery& query) const;
  // Default: only column 0 takes part in the control's incremental search.
  virtual bool isColumnSearchable(int column) const { return column == 0; }
  // Collects the rows (the caller has emptied the block). Default: nothing.
  virtual void loadRows() {}
  // Called by addRow after each row: the progress text every 50 rows.
  virtual void onRowAdded();
  // A format with one "%d" for the row count, or "" for no progress text. Default: "".
  virtual std::u16string progressFormat() const { return {}; }
  // Per cell while the control paints; may set its colours. Default: nothing.
  virtual void customDrawSubItem(CellDraw&) {}

  // The list's title (HTML) and the XML root element's text. Defaults: "", and the title.
  virtual std::u16string title() const { return {}; }
  std::u16string xmlRootName() const override { return title(); }
  // Table-head colours of the HTML formats (kNoColor: none). Defaults: E0E0E0, none.
  Color htmlHeaderBackground() const override { return 0xE0E0E0; }
  Color htmlHeaderTextColor() const override { return kNoColor; }
  // The colours HTML cells are shaded with, left to right. Default: white only.
  virtual std::span<const Color> cellColorTable(ExportFormat format) const;
  // Style of one HTML cell at a display position; `style` arrives with every field "none".
  // Default: the background from the gradient of cellColorTable over the columns.
  void cellStyle(ExportFormat format, int displayPosition, const ReportRow& row, CellStyle& style) const override;
  // May change a cell's escaped HTML text. Default: nothing.
  void postProcessCell(std::u16string& escaped, const ReportRow& row, int column) const override;
  // The HTML page around the rows (formats 5 and 6). Defaults: nothing. Lists call
  // writeHtmlPageHead and, for format 5, writeHtmlTableHead (listview/RowWriter.h) from their
  // header.
  virtual bool writeHtmlHeader(ExportOutput& out, ExportFormat format);
  virtual bool writeHtmlFooter(ExportOutput& out, ExportFormat format);
  // The fields of a timeline record, in order; none (the default) when the list writes no
  // timeline, and a timeline export then fails as a bad format. The column layout does not
  // apply to them.
  virtual std::vector<TimelineField> timelineFields() const { return {}; }
  // One value per field of timelineFields for a row.
  void timelineValues(const ReportRow&, std::vector<std::u16string>& values) const override { values.clear(); }

 protected:
  // `rows` is the block of the list's row type; `defaultSort` the primary key when the
  // configuration has none.
  explicit ReportListView(std::unique_ptr<RowStore> rows, SortKey defaultSort = SortKey{});

 private:
  ExportResult runExport(std::u16string_view path, ExportFormat format, bool byteOrderMark, bool fullExport,
                         bool selectedOnly);

  void sortRows(std::span<const SortKey> keys, bool visibleFirst);
  void showSortMark();
  void resetLayoutToDefaults();

  std::unique_ptr<RowStore> rows_;
  ListControl* control_ = nullptr;
  ProgressCallback progress_;
  ErrorCallback onError_;

  std::vector<ColumnDescriptor> columns_;
  std::vector<ExportColumnInfo> exportColumns_;
  std::vector<int> visibleColumns_;
  ColumnLayout layout_;
  int headerImageAscending_ = 0;
  int headerImageDescending_ = 1;
  int visibleRowCount_ = 0;

  SortKey defaultSort_;
  SortKey primary_;
  std::vector<SortKey> secondary_;
  std::vector<SortKey> commandLineKeys_;

  SaveEncoding saveEncoding_ = SaveEncoding::Default;
  TextEncoding outputEncoding_ = TextEncoding::Utf16;
  bool writeHeaderLine_ = true;

  // Work buffers: cell texts for the control.
  std::u16string paintText_;
  std::u16string findText_;
  mutable std::u16string findScratch_;
  mutable std::u16string compareTextA_;
  mutable std::u16string compareTextB_;
};

}  // namespace korvane::listview
