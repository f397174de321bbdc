#pragma once
// The table of actions: ActionRows as collect hands them over (a sink of collect). It decides
// the six column texts (and the User and Host columns of a collection plan), how rows compare,
// which items become rows (the time filter) and with what extra text (the version strings of
// executables), the quick filter, the timeline fields and the frame of the HTML page. The
// command-line export fills one and writes it; the window shows one (ActionListView).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actions/ActionItem.h"
#include "actions/Collect.h"
#include "config/Settings.h"
#include "listview/ReportTable.h"
#include "platform/TimeService.h"
#include "base/Containers.h"

namespace korvane::actions {

// One line of the table: the engine's header, then the item's type and time and the indexes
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

// The lower limit of the time filter: `now` moved back by value x unit (1 seconds, 2 minutes,
// 3 hours, 4 days; another unit gives a span of 0). Computed in 64 bits, and never before the
// start of the FILETIME range, so a long period cannot wrap around.
FileTime timeFilterLowerLimit(FileTime now, std::int32_t value, std::int32_t unit);

// The quick filter's tokens: modes 2 and 4 split the text at spaces, 3 and 5 at commas, each
// token cut to 1,022 characters and trimmed of spaces. A delimiter at the start or two in a
// row give an empty token (found in every cell); one at the very end gives none. Mode 1 (and
// any other mode) has no tokens: the whole text is searched for.
std::vector<std::u16string> quickFilterTokens(std::u16string_view text, std::int32_t findMode);

class ActionTable : public virtual listview::ReportTable, public ActionSink {
 public:
  static constexpr int kTitleStringId = 8;  // "User Actions and Events List"
  static constexpr listview::SortKey kDefaultSort = listview::SortKey::of(0, true);  // newest first

  // `settings` (the main window's record) must outlive the table.
  explicit ActionTable(config::Settings& settings);

  // Takes the plan of the following loads; the columns are set up anew (call it before the
  // layout is read).
  void setCollectionPlan(CollectionPlan plan);
  // The columns of the plan: -1 when not shown.
  int userColumn() const { return userColumn_; }
  int hostColumn() const { return hostColumn_; }
  StringPool& stringPool() { return pool_; }
  const StringPool& stringPool() const { return pool_; }
  const ActionRow& actionRow(std::size_t index) const { return rows_.row(index); }
  const config::Settings& settings() const { return settings_; }

  // An item through the time filter into a row (with version strings for executables).
  void addItem(const ActionItem& item) override;
  // The rows that follow belong to the pass's profile and host.
  void beginPass(const CollectionPass& pass) override;
  // Empties the pool, collects into the table (by the plan, if any), and marks the rows the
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
  // The time (column 0), and the description's rank among the rows' types then the time
  // (column 1): compare's order as numbers.
  bool sortValues(int column, std::span<listview::SortValue> values) const override;
  // File name, path, more information and extension are views of the table's string pool and
  // compare as texts: a sort may fetch them once per row.
  bool hasStableSortText(int column) const override { return column >= 2; }
  bool quickFilterInUse() const override { return config::isOn(settings_.useQuickFilter); }
  std::u16string progressFormat() const override;
  std::u16string title() const override;
  std::u16string xmlRootName() const override;
  // message, datetime (ISO 8601 in UTC), timestamp_desc, action, filename, path, info and
  // extension; then user in a plan with the User column and host in a plan naming hosts, each
  // left out of a JSON record that has none.
  std::vector<exporting::TimelineField> timelineFields() const override;
  void timelineValues(const listview::ReportRow& row, std::vector<std::u16string>& values) const override;
  bool writeHtmlHeader(exporting::ExportOutput& out, exporting::ExportFormat format) const override;
  bool writeHtmlFooter(exporting::ExportOutput& out, exporting::ExportFormat format) const override;

 protected:
  // The block of ActionRows a table is built on. ReportTable is a virtual base: the most
  // derived class builds it, with these rows and kDefaultSort.
  static std::unique_ptr<listview::RowStore> makeRowBlock();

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

  listview::RowBlock<ActionRow>& rows_;  // the table's row block
  config::Settings& settings_;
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
