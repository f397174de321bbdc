#pragma once
// The program's one list: the report list engine showing ActionRows, a sink of collect.
// It decides the six column texts, how rows compare, which items become rows (the time
// filter) and with what extra text (the version strings of executables), each row's icon and
// colours, and the frame of the HTML page.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/ActionItem.h"
#include "actions/Collect.h"
#include "base/Containers.h"
#include "config/Settings.h"
#include "listview/ReportListView.h"
#include "platform/TimeService.h"

namespace korvane::actions {

// One line of the list: the engine's header, then the item's type and time and the indexes
// of its texts in the list's string pool (rows hold no pointers).
struct ActionRow : listview::ReportRow {
  std::int32_t type = 0;
  FileTime time = 0;
  std::int32_t pathIndex = 0;
  std::int32_t moreInfoIndex = -1;  // -1: none
  // The row's profile and installation in a collection plan's lists of names; -1: none.
  std::int32_t userIndex = -1;
  std::int32_t hostIndex = -1;
};

// The small icon of a name in the system image list: SHGetFileInfoW with SHGFI_ICON,
// SHGFI_USEFILEATTRIBUTES and SHGFI_SMALLICON (the icon handle destroyed at once, only its
// index kept). The window provides it; without one every row has image 0.
class IconLookup {
 public:
  virtual ~IconLookup() = default;
  virtual int smallIconIndex(std::u16string_view name, std::uint32_t attributes) = 0;
};

// What a row's icon is looked up by.
struct IconQuery {
  std::u16string name;
  std::uint32_t attributes = 0;
  friend bool operator==(const IconQuery&, const IconQuery&) = default;
};
// A path on a remote or unknown drive, or a network path: its file name alone. No path: the
// generic program "a.exe". Otherwise the full path, as a folder when its file name has no dot
// or the row is a folder view.
IconQuery iconQueryOf(std::int32_t type, std::u16string_view path);

// A cell's colours while the control paints (listview::kNoColor: the control's own).
struct RowColours {
  listview::Color text = listview::kNoColor;
  listview::Color background = listview::kNoColor;
  friend bool operator==(const RowColours&, const RowColours&) = default;
};
// With rowColourMode 2000, a background from a six-colour gradient that repeats every 80 rows;
// otherwise, with MarkOddEvenRows, black on light grey for odd positions.
RowColours rowColoursAt(int position, const config::Settings& settings);

// The lower limit of the time filter: `now` moved back by value x unit (1 seconds, 2 minutes,
// 3 hours, 4 days; another unit gives a span of 0). Computed in 64 bits, and never before the
// start of the FILETIME range, so a long period cannot wrap around.
FileTime timeFilterLowerLimit(FileTime now, std::int32_t value, std::int32_t unit);

// The quick filter's tokens: modes 2 and 4 split the text at spaces, 3 and 5 at commas, each
// token cut to 1,022 characters and trimmed of spaces. A delimiter at the start or two in a
// row give an empty token (found in every cell); one at the very end gives none. Mode 1 (and
// any other mode) has no tokens: the whole text is searched for.
std::vector<std::u16string> quickFilterTokens(std::u16string_view text, std::int32_t findMode);

class ActionListView : public listview::ReportListView, public ActionSink {
 public:
  static constexpr int kTitleStringId = 8;  // "User Actions and Events List"
  static constexpr listview::SortKey kDefaultSort = listview::SortKey::of(0, true);  // newest first

  // `settings` (the main window's record) must outlive the list.
  explicit ActionListView(config::Settings& settings, listview::ListControl* control = nullptr);

  void setIconLookup(IconLookup* lookup) { icons_ = lookup; }
  // Takes the plan of the following loads; the columns are set up anew (call it before the
  // layout is read).
  void setCollectionPlan(CollectionPlan plan);
  // The columns of the plan: -1 when not shown.
  int userColumn() const { return userColumn_; }
  int hostColumn() const { return hostColumn_; }
  StringPool& stringPool() { return pool_; }
  const StringPool& stringPool() const { return pool_; }
  const ActionRow& actionRow(std::size_t index) const { return rows_.row(index); }

  // An item through the time filter into a row (with version strings for executables).
  void addItem(const ActionItem& item) override;
  // The rows that follow belong to the pass's profile and host.
  void beginPass(const CollectionPass& pass) override;
  // Empties the pool, collects into the list (by the plan, if any), and marks the rows the
  // quick filter hides. The caller has emptied the rows and runs updateView afterwards.
  void loadRows() override;

  // The quick filter: marks every row hidden or not (ReportRow::hiddenByFilter). A row
  // matches when the text (mode 1), any token (modes 2, 3) or every token, each in some cell
  // (modes 4, 5), occurs in its cells ignoring ASCII case: every column, or with columnsMode 2
  // only the visible ones. showHide 1 hides the rows that do not match, 2 those that do; an
  // empty text hides none. The marks count only while UseQuickFilter is on (isRowVisible).
  void filterRows(const config::QuickFilterSettings& settings);

  std::vector<listview::ColumnDefinition> columnTable() const override;
  std::u16string_view getText(const listview::ReportRow& row, int column, std::u16string& scratch) const override;
  int compare(const listview::ReportRow& a, const listview::ReportRow& b, int column) const override;
  // File name, path, more information and extension are views of the list's string pool and
  // compare as texts: a sort may fetch them once per row.
  bool hasStableSortText(int column) const override { return column >= 2; }
  bool quickFilterInUse() const override { return config::isOn(settings_.useQuickFilter); }
  int rowImage(const listview::ReportRow& row) const override;
  bool isColumnSearchable(int) const override { return true; }
  std::u16string progressFormat() const override;
  void customDrawSubItem(listview::CellDraw& cell) override;
  std::u16string title() const override;
  std::u16string xmlRootName() const override;
  // message, datetime (ISO 8601 in UTC), timestamp_desc, action, filename, path, info and
  // extension; then user in a plan with the User column and host in a plan naming hosts, each
  // left out of a JSON record that has none.
  std::vector<listview::TimelineField> timelineFields() const override;
  void timelineValues(const listview::ReportRow& row, std::vector<std::u16string>& values) const override;
  bool writeHtmlHeader(listview::ExportOutput& out, listview::ExportFormat format) override;
  bool writeHtmlFooter(listview::ExportOutput& out, listview::ExportFormat format) override;

 private:
  void addVersionInformation(ActionRow& row, std::u16string_view path);
  std::u16string timeTextOf(const ActionRow& row) const;
  // The row's profile and host names (empty: none).
  std::u16string_view userOf(const ActionRow& row) const;
  std::u16string_view hostOf(const ActionRow& row) const;
  bool matchesQuickFilter(const ActionRow& row);

  // The quick filter of the current application: its mode and text, the tokens with one found
  // flag each, the columns searched, and a cell buffer.
  std::int32_t filterMode_ = 1;
  std::u16string filterText_;
  StringList filterTokens_;
  std::vector<std::uint8_t> tokenFound_;
  std::vector<int> filterColumns_;
  std::u16string filterScratch_;

  listview::RowBlock<ActionRow>& rows_;  // the engine's row block
  config::Settings& settings_;
  IconLookup* icons_ = nullptr;
  StringPool pool_;

  // The plan, and the names its passes gave the rows of the last load (hosts with the time
  // zone their times are shown in).
  CollectionPlan plan_;
  int userColumn_ = -1;
  int hostColumn_ = -1;
  struct Host {
    std::u16string name;
    std::shared_ptr<platform::TimeService> time;
  };
  std::vector<std::u16string> users_;
  std::vector<Host> hosts_;
  std::int32_t currentUser_ = -1;
  std::int32_t currentHost_ = -1;
};

// The address the HTML report's credit line links to.
inline constexpr std::u16string_view kProductWebAddress = u"https://korvane.example/";

}  // namespace korvane::actions
