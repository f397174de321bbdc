// The find dialog's search: which cells match a query (contains or whole cell, with or without
// case, hidden columns included), and Find Next's walk from the selection, wrapping both ways.

#include <gtest/gtest.h>

#include "listview/TestList.h"

namespace korvane::listview::testing {
namespace {

// Every column takes part in the search, as in the action list.
class SearchList : public TestList {
 public:
  SearchList() : ReportTable(testRows()) {}
  bool isColumnSearchable(int) const override { return true; }
};

// Records what Find Next does to the control besides selecting.
class FindControl : public FakeControl {
 public:
  FindControl() : FakeControl(6) {}
  void ensureVisible(int item) override { shown.push_back(item); }
  void setItemState(int item, std::uint32_t state, std::uint32_t mask) override {
    FakeControl::setItemState(item, state, mask);
    if ((mask & item_state::focused) && (state & item_state::focused)) focusedItem = item;
  }
  std::vector<int> selectedItems() const {
    std::vector<int> items;
    for (const auto& [item, on] : selected) items.push_back(item);
    return items;
  }
  std::vector<int> shown;
  int focusedItem = -1;
};

FindQuery query(std::u16string text, bool down = true, bool matchCase = false, bool wholeWord = false) {
  return FindQuery{std::move(text), down, matchCase, wholeWord};
}

TEST(Find, CellMatchRules) {
  SearchList list;
  list.add({u"2021-01-05 10:00", u"Run .EXE file", u"Notepad.exe", u"C:\\Windows\\Notepad.exe"});
  const ReportRow& row = list.row(0);
  struct Case {
    FindQuery query;
    bool matches;
  } cases[] = {
      {query(u"notepad"), true},                            // part of a cell, case ignored
      {query(u"NOTEPAD.EXE"), true},
      {query(u"notepad", true, true), false},               // match case
      {query(u"Notepad", true, true), true},
      {query(u"notepad.exe", true, false, true), true},     // whole cell, case ignored
      {query(u"Notepad", true, false, true), false},        // only part of the cell
      {query(u"notepad.exe", true, true, true), false},     // whole cell with case
      {query(u"Notepad.exe", true, true, true), true},
      {query(u"Run .EXE file", true, true, true), true},
      {query(u"xyz"), false},
      {query(u"\u00e9"), false},                            // only A-Z fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.rowMatchesFind(row, c.query), c.matches)
        << "text " << utf8(c.query.text) << " case " << c.query.matchCase << " whole " << c.query.wholeWord;
}

TEST(Find, SearchesHiddenColumnsButOnlySearchableOnes) {
  SearchList list;
  FindControl control;
  list.initialize(&control);
  control.widths[4] = 0;  // "More Information" hidden
  list.add({u"t", u"Run .EXE file", u"a.exe", u"C:\\a.exe", u"Acme Corporation"});
  list.updateView();
  EXPECT_TRUE(list.rowMatchesFind(list.row(0), query(u"acme")));

  TestList onlyFirstColumn;  // the engine's default: column 0 alone is searchable
  onlyFirstColumn.add({u"t", u"Run .EXE file"});
  EXPECT_FALSE(onlyFirstColumn.rowMatchesFind(onlyFirstColumn.row(0), query(u"run")));
  EXPECT_TRUE(onlyFirstColumn.rowMatchesFind(onlyFirstColumn.row(0), query(u"T")));
}

// Items 0-4 (in this order after the sort by column 0); "match" stands in items 1 and 3.
class FindNext : public ::testing::Test {
 protected:
  FindNext() {
    list.initialize(&control);
    for (const char16_t* text : {u"a zero", u"b one match", u"c two", u"d three MATCH", u"e four"}) list.add({text});
    list.updateView();
  }
  void select(int item) { control.selected[item] = true; }

  SearchList list;
  FindControl control;
};

TEST_F(FindNext, WalksFromTheSelectionAndWrapsBothWays) {
  struct Case {
    std::u16string text;
    std::vector<int> selectedBefore;
    bool down;
    int expected;
  } cases[] = {
      {u"match", {}, true, 1},      // no selection: from item 0 down
      {u"match", {}, false, 3},     // no selection: item 0, then up from the last item
      {u"e", {}, false, 0},         // ... item 0 itself is tested first, also going up
      {u"e", {}, true, 0},
      {u"match", {1}, true, 3},     // starts after the selected item
      {u"match", {3}, true, 1},     // past the last match: wraps to the top
      {u"match", {4}, true, 1},     // the last item selected: continues at the first
      {u"match", {3}, false, 1},    // up from the selection
      {u"match", {1}, false, 3},    // up past the first match: wraps to the bottom
      {u"match", {0}, false, 3},
      {u"match", {1, 3}, true, 3},  // the first selected item counts; the rest are deselected
  };
  for (const Case& c : cases) {
    control.selected.clear();
    control.shown.clear();
    control.focusedItem = -1;
    for (int item : c.selectedBefore) select(item);
    EXPECT_TRUE(list.findNext(query(c.text, c.down)));
    EXPECT_EQ(control.selectedItems(), std::vector<int>{c.expected}) << utf8(c.text) << " down " << c.down;
    EXPECT_EQ(control.focusedItem, c.expected);
    EXPECT_EQ(control.shown, std::vector<int>{c.expected});
  }
}

TEST_F(FindNext, TheOnlyMatchIsFoundAgainFromItself) {
  select(2);
  EXPECT_TRUE(list.findNext(query(u"two")));
  EXPECT_EQ(control.selectedItems(), std::vector<int>{2});
  EXPECT_TRUE(list.findNext(query(u"two", false)));
  EXPECT_EQ(control.selectedItems(), std::vector<int>{2});
}

TEST_F(FindNext, NoMatchChangesNothing) {
  select(2);
  EXPECT_FALSE(list.findNext(query(u"absent")));
  EXPECT_EQ(control.selectedItems(), std::vector<int>{2});
  EXPECT_TRUE(control.shown.empty());
  EXPECT_EQ(control.focusedItem, -1);
}

TEST_F(FindNext, OnlyTheItemsOfTheViewAreSearched) {
  // Rows hidden by the quick filter sit behind the items and are never selected.
  list.filterOn = true;
  list.row(1).setHiddenByFilter(true);
  list.row(3).setHiddenByFilter(true);
  list.updateView();
  ASSERT_EQ(list.itemCount(), 3);
  EXPECT_FALSE(list.findNext(query(u"match")));
  EXPECT_TRUE(control.selectedItems().empty());

  list.clearItems();
  EXPECT_FALSE(list.findNext(query(u"zero")));  // an empty view
}

TEST_F(FindNext, KeepsTheSearchTextForTheNextDialog) {
  EXPECT_TRUE(list.findText().empty());
  list.findNext(query(u"three"));
  EXPECT_EQ(list.findText(), u"three");
  list.findNext(query(u"absent"));  // kept whether or not it was found
  EXPECT_EQ(list.findText(), u"absent");
  list.findNext(query(std::u16string(300, u'x')));
  EXPECT_EQ(list.findText().size(), ReportListView::kFindTextCapacity - 1);
}

}  // namespace
}  // namespace korvane::listview::testing
