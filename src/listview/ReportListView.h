#pragma once
// The report list view: a report table (listview/ReportTable.h) shown in an owner-data list
// view control. It binds the control (item count, selection, column widths and order, the sort
// mark), answers what the control asks while it paints (cell texts, icons, incremental search,
// custom drawing), and runs the find dialog's search and the interactive export of the items.
//
// A list derives from ReportListView and from its table (ReportTable is a virtual base, so
// the table's own class stays usable without a view). Without a control the view behaves as
// its table: the visible columns come from the stored layout, and item i is the i-th visible
// row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/CellStyle.h"
#include "listview/ListControl.h"
#include "listview/ReportTable.h"

namespace korvane::listview {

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
  exporting::Color textColor = exporting::kNoColor;   // clrText; kNoColor leaves the control's colour
  exporting::Color background = exporting::kNoColor;  // clrTextBk
};

class ReportListView : public virtual ReportTable {
 public:
  ~ReportListView() override;

  // ---- Set-up -------------------------------------------------------------------------------

  // Takes the column table (resetColumns) and keeps the control (null: none). The window calls
  // it right after the control exists (descending mark image 1), then inserts one column per
  // descriptor.
  void initialize(ListControl* control, int descendingImage = 1);
  ListControl* control() const { return control_; }
  int headerImageAscending() const { return headerImageAscending_; }
  int headerImageDescending() const { return headerImageDescending_; }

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
  void redrawAll() override;
  void setRedraw(bool on);
  void focus();
  // Every column wider than 0 sized to its content; hidden columns stay hidden.
  void autoSizeColumns();

  // The table's updateView, telling the control the new item count before the sort.
  void updateView(bool reselect = false) override;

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

  // ---- Column layout on the control ---------------------------------------------------------

  // The control's widths and positions into the layout (nothing without a control).
  void readLayout() override;
  // The layout onto the control. A layout with two or more columns at position 0 is ignored;
  // a width outside 0-1999 restores only the position. Without a control: the table's.
  void applyLayout() override;

  // ---- Export -------------------------------------------------------------------------------

  // The interactive export: the control's items in display order (only the selected ones when
  // asked), each when isRowExportable. An empty path writes to standard output.
  exporting::ExportResult exportToFile(std::u16string_view path, exporting::ExportFormat format, bool noByteOrderMark,
                                       bool selectedOnly);

  // ---- The view's operations (defaults are the engine's own behaviour) -----------------------

  // Small icon index of a row. Default: 0.
  virtual int rowImage(const ReportRow&) const { return 0; }
  // Whether one of the row's searchable cells (hidden columns included) matches the query:
  // contains its text, or with wholeWord equals it; case is ignored (ASCII letters only)
  // unless matchCase.
  virtual bool rowMatchesFind(const ReportRow& row, const FindQuery& query) const;
  // Default: only column 0 takes part in the control's incremental search.
  virtual bool isColumnSearchable(int column) const { return column == 0; }
  // Per cell while the control paints; may set its colours. Default: nothing.
  virtual void customDrawSubItem(CellDraw&) {}

 protected:
  // The table (a virtual base) is built by the most derived class.
  ReportListView() {}

  bool columnPlacement(int column, int& width, int& position) const override;
  void showSortMark() override;

 private:
  ListControl* control_ = nullptr;
  int headerImageAscending_ = 0;
  int headerImageDescending_ = 1;

  // Work buffers: cell texts for the control.
  std::u16string paintText_;
  std::u16string findText_;
  mutable std::u16string findScratch_;
};

}  // namespace korvane::listview
