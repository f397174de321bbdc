// The engine without sorting and exports: rows by value, loading progress, the view's item
// count, visible columns with and without a control, the column layout and its persistence,
// the incremental search and the custom-draw stages.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "listview/TestList.h"

namespace korvane::listview::testing {
namespace {

// Copies the list's current visible column order into a vector for comparison with expected lists.
std::vector<int> visible(const ReportListView& list) {
  return {list.visibleColumns().begin(), list.visibleColumns().end()};
}

TEST(ReportListView, AddRowKeepsACopyWithTheImagesReset) {
  TestList list;
  TestRow record;
  // Texts of -1 and images 7 and 8 set up what addRow should change: the stored copy comes back
  // with both images reset to -1.
  record.texts.fill(-1);
  record.image = 7;
  record.stateImage = 8;
  record.number = 1;
  const ReportRow& stored = list.addRow(record);
  EXPECT_EQ(stored.image, -1);
  EXPECT_EQ(stored.stateImage, -1);
  record.number = 2;  // the producer reuses its record
  list.addRow(record);

  ASSERT_EQ(list.rowCount(), 2);
  // Each stored row kept its own number after record changed, so addRow stored a copy and not a
  // reference.
  EXPECT_EQ(static_cast<const TestRow&>(list.row(0)).number, 1);
  EXPECT_EQ(static_cast<const TestRow&>(list.row(1)).number, 2);
  // rowSize is that of the derived TestRow, so rows are stored whole and the casts back from
  // ReportRow are valid.
  EXPECT_EQ(list.rowSize(), sizeof(TestRow));

  list.clearRows();
  EXPECT_EQ(list.rowCount(), 0);
}

TEST(RowBlock, RowsOverManyPagesStayPutAndPermute) {
  // Enough rows for several pages; a stored row never moves while more are added.
  RowBlock<TestRow> block;
  TestRow record;
  constexpr std::uint32_t kRows = 40000;
  const ReportRow* first = nullptr;
  for (std::uint32_t i = 0; i < kRows; ++i) {
    record.number = i;
    const ReportRow& stored = block.append(record);
    // Keeps the address of row 0 to check that later appends and clear leave it in place.
    if (i == 0) first = &stored;
  }
  ASSERT_EQ(block.count(), kRows);
  EXPECT_EQ(&block.at(0), first);
  // Reversed, then shuffled across every page (multiplying by a number prime to the count).
  for (const auto& shape : {std::function<std::uint32_t(std::uint32_t)>([](std::uint32_t i) { return kRows - 1 - i; }),
                            std::function<std::uint32_t(std::uint32_t)>([](std::uint32_t i) { return (i * 7919u) % kRows; })}) {
    std::vector<std::uint32_t> order(kRows);
    // expected is taken before permute: afterwards position i must hold the row that was at
    // order[i], so with 40000 rows the reversal moves row 39999 to position 0.
    std::vector<std::int64_t> expected(kRows);
    for (std::uint32_t i = 0; i < kRows; ++i) {
      order[i] = shape(i);
      expected[i] = block.row(order[i]).number;
    }
    // The second shape acts on the already reversed rows, because expected is read from the block
    // as it stands.
    block.permute(order);
    for (std::uint32_t i = 0; i < kRows; ++i) ASSERT_EQ(block.row(i).number, expected[i]) << i;
  }
  block.clear();  // the pages stay for the next load
  EXPECT_EQ(block.count(), 0u);
  record.number = 5;
  block.append(record);
  // After clear the next append lands at the old address of row 0, as the pages were kept.
  EXPECT_EQ(&block.at(0), first);
  EXPECT_EQ(block.row(0).number, 5);
}

TEST(ReportListView, ProgressEveryFiftyRows) {
  TestList list;
  // %d in the format is replaced by the row count at the time of the report.
  list.progress = u"Loading... %d";
  std::vector<std::pair<int, std::u16string>> reports;
  list.setProgressCallback([&](int count, std::u16string_view text) { reports.emplace_back(count, text); });

  // 49 rows give no report; the 50th gives the first and the 100th the second, each with its count
  // in the text.
  for (int i = 0; i < 49; ++i) list.add({u"x"});
  EXPECT_TRUE(reports.empty());
  list.add({u"x"});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_pair(50, std::u16string(u"Loading... 50")));
  for (int i = 0; i < 50; ++i) list.add({u"x"});
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], std::make_pair(100, std::u16string(u"Loading... 100")));
}

TEST(ReportListView, NoProgressWithoutAFormatOrACallback) {
  TestList silent;  // no progress format
  int calls = 0;
  silent.setProgressCallback([&](int, std::u16string_view) { ++calls; });
  for (int i = 0; i < 100; ++i) silent.add({u"x"});
  EXPECT_EQ(calls, 0);

  TestList unbound;  // a format but nobody listening
  unbound.progress = u"Loading... %d";
  for (int i = 0; i < 100; ++i) unbound.add({u"x"});
  // Without a listener the rows are still added.
  EXPECT_EQ(unbound.rowCount(), 100);
}

TEST(ReportListView, UpdateViewPutsTheVisibleRowsFirstAndCountsThem) {
  // The same rows are checked with and without the filter; d and b, added with true as third
  // argument, are the rows the filter hides.
  for (bool filterOn : {false, true}) {
    SCOPED_TRACE(filterOn);
    TestList list;
    FakeControl control(6);
    list.initialize(&control);
    list.setPrimarySortKey(SortKey::of(1));
    list.filterOn = filterOn;
    list.add({u"", u"d"}, 0, true);
    list.add({u"", u"c"});
    list.add({u"", u"b"}, 0, true);
    list.add({u"", u"a"});
    list.updateView();

    // With the filter the unhidden rows come first, sorted (a, c), then the hidden ones, sorted
    // (b, d), and only the first two reach the control.
    if (filterOn) {
      EXPECT_EQ(control.items, 2);
      EXPECT_EQ(list.columnTexts(1), (std::vector<std::u16string>{u"a", u"c", u"b", u"d"}));
    } else {
      EXPECT_EQ(control.items, 4);
      EXPECT_EQ(list.columnTexts(1), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    }
    EXPECT_EQ(list.itemText(0, 1), u"a");
    // Item 9 lies beyond the four rows and yields an empty text.
    EXPECT_EQ(list.itemText(9, 1), u"");  // outside the rows
  }
}

TEST(ReportListView, WithoutAControlTheItemsAreTheVisibleRows) {
  TestList list;
  list.filterOn = true;
  list.add({u"a"});
  list.add({u"b"}, 0, true);
  list.updateView();
  // Without a control, itemCount is the number of rows left after filtering, and the selection
  // queries all report nothing selected.
  EXPECT_EQ(list.itemCount(), 1);
  EXPECT_EQ(list.selectedCount(), 0);
  EXPECT_EQ(list.firstSelectedItem(), -1);
  EXPECT_EQ(list.singleSelectedRow(), nullptr);
}

TEST(ReportListView, SelectionHelpers) {
  TestList list;
  FakeControl control(6);
  list.initialize(&control);
  for (auto text : {u"a", u"b", u"c"}) list.add({text});
  list.updateView();

  // The state and mask are both selected, so only item 2 becomes selected.
  list.setItemState(2, item_state::selected, item_state::selected);
  EXPECT_EQ(list.firstSelectedItem(), 2);
  ASSERT_NE(list.singleSelectedRow(), nullptr);
  // singleSelectedRow returns the row itself when one item is selected and null once several are.
  EXPECT_EQ(list.singleSelectedRow(), &list.row(2));
  list.selectAll();
  EXPECT_EQ(list.selectedCount(), 3);
  EXPECT_EQ(list.singleSelectedRow(), nullptr);
  list.deselectAll();
  EXPECT_EQ(list.firstSelectedItem(), -1);
}

// ---- Visible columns -------------------------------------------------------------------------

TEST(ReportListView, VisibleColumnsFromTheLayoutWithoutAControl) {
  struct Case {
    const char* name;
    std::vector<ColumnLayout::Entry> layout;
    std::vector<int> expected;
  };
  // Each entry is {width, position}: a width of zero or below hides the column, and visible
  // columns are ordered by position, ties by column number.
  const Case cases[] = {
      {"default", {{100, 0}, {100, 1}, {100, 2}, {100, 3}, {100, 4}, {100, 5}}, {0, 1, 2, 3, 4, 5}},
      {"hidden columns", {{100, 0}, {0, 1}, {100, 2}, {-5, 3}, {100, 4}, {100, 5}}, {0, 2, 4, 5}},
      {"reordered", {{100, 5}, {100, 4}, {100, 3}, {100, 2}, {100, 1}, {100, 0}}, {5, 4, 3, 2, 1, 0}},
      {"positions out of range are clamped", {{100, 9}, {100, -3}, {100, 1}, {100, 2}, {100, 3}, {100, 4}},
       {1, 2, 3, 4, 5, 0}},
      {"shared positions in column order", {{100, 1}, {100, 1}, {100, 0}, {0, 0}, {0, 0}, {0, 0}}, {2, 0, 1}},
  };
  // In the clamped case column 0 at 9 goes last and column 1 at -3 goes first, giving 1, 2, 3, 4,
  // 5, 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestList list;
    // Only the layout is set; with no control, recomputeVisibleColumns derives the columns from
    // it.
    for (std::size_t j = 0; j < c.layout.size(); ++j) list.layout()[j] = c.layout[j];
    list.recomputeVisibleColumns();
    EXPECT_EQ(visible(list), c.expected);
  }
}

TEST(ReportListView, VisibleColumnsFollowTheControl) {
  TestList list;
  FakeControl control(6);
  list.initialize(&control);
  control.moveColumn(5, 0);  // "File Extension" dragged to the left
  control.widths[2] = 0;     // "Filename" hidden
  list.recomputeVisibleColumns();
  EXPECT_EQ(visible(list), (std::vector<int>{5, 0, 1, 3, 4}));

  // The control's paint runs the same recomputation.
  control.widths[2] = 40;
  CellDraw cell;
  // Prepaint asks for item notifications and, as the next check shows, brings column 2 back once
  // its width is non-zero.
  EXPECT_EQ(list.onCustomDraw(DrawStage::Prepaint, cell), DrawAnswer::NotifyItemDraw);
  EXPECT_EQ(visible(list), (std::vector<int>{5, 0, 1, 2, 3, 4}));
}

TEST(ReportListView, AutoSizeLeavesHiddenColumnsHidden) {
  TestList list;
  FakeControl control(6);
  list.initialize(&control);
  control.widths = {10, 0, 10, 0, 10, 10};
  // Only columns with a non-zero width are resized, all to the same width; zero-width columns stay
  // hidden.
  list.autoSizeColumns();
  EXPECT_EQ(control.widths, (std::vector<int>{77, 0, 77, 0, 77, 77}));
}

TEST(ReportListView, CustomDrawStages) {
  struct Shading : TestList {
    Shading() : ReportTable(testRows()) {}
    void customDrawSubItem(CellDraw& cell) override {
      if (cell.item % 2) cell.background = 0xE0E0E0;
    }
  } list;
  CellDraw odd{1, 0};
  CellDraw even{2, 0};
  // The item stage asks for sub-item notifications, and each sub-item stage answers NewFont
  // whether or not it shaded the cell; any other stage gets Default.
  EXPECT_EQ(list.onCustomDraw(DrawStage::ItemPrepaint, odd), DrawAnswer::NotifySubItemDraw);
  EXPECT_EQ(list.onCustomDraw(DrawStage::SubItemPrepaint, odd), DrawAnswer::NewFont);
  EXPECT_EQ(list.onCustomDraw(DrawStage::SubItemPrepaint, even), DrawAnswer::NewFont);
  EXPECT_EQ(list.onCustomDraw(DrawStage::Other, odd), DrawAnswer::Default);
  EXPECT_EQ(odd.background, 0xE0E0E0u);
  // An unshaded cell keeps kNoColor as its background.
  EXPECT_EQ(even.background, exporting::kNoColor);
}

// ---- Incremental search ----------------------------------------------------------------------

TEST(ReportListView, IncrementalSearch) {
  struct AllColumns : TestList {
    AllColumns() : ReportTable(testRows()) {}
    // Only column 0 is searchable unless searchAll is set; each case sets it before searching.
    bool isColumnSearchable(int column) const override { return searchAll || column == 0; }
    bool searchAll = false;
  };
  AllColumns list;
  FakeControl control(6);
  list.initialize(&control);
  list.add({u"Notepad", u"run"});
  list.add({u"calc", u"Run notepad"});
  list.add({u"Paint", u"open"});
  list.add({u"notes", u"x"});
  list.setPrimarySortKey(SortKey::of(99));  // no such column: the rows keep this order
  list.updateView();

  struct Case {
    const char* name;
    FindItemRequest request;
    bool allColumns;
    int expected;
  };
  // Each request gives the text, the starting item, whether a prefix match counts, whether a
  // whole-text match counts and whether to wrap. Rows are Notepad, calc, Paint, notes: "notep"
  // from item 1 misses items 1 to 3 and wraps to 0, and "notepad" from 1 with wrap prefers Notepad
  // at 0 over the substring in item 1.
  const Case cases[] = {
      {"prefix, ignoring case", {u"NOTE", 0, true, false, false}, false, 0},
      {"prefix from a later start", {u"note", 1, true, false, false}, false, 3},
      {"prefix wraps to the first item", {u"notep", 1, true, false, true}, false, 0},
      {"wrapping past the end", {u"paint", 3, true, false, true}, false, 2},
      {"no wrap stops at the end", {u"calc", 2, true, false, false}, false, -1},
      {"substring pass when no cell begins with it", {u"alc", 0, true, false, false}, false, 1},
      {"whole text, ignoring case", {u"PAINT", 0, false, true, false}, false, 2},
      {"whole text does not take a prefix", {u"Pain", 0, false, true, false}, false, -1},
      {"neither flag finds nothing", {u"Paint", 0, false, false, false}, false, -1},
      {"only searchable columns", {u"open", 0, true, false, false}, false, -1},
      {"every column when the list says so", {u"open", 0, true, false, false}, true, 2},
      {"a prefix match anywhere wins over a substring", {u"notepad", 1, true, false, true}, true, 0},
      {"substring in another column", {u"notepad", 1, true, false, false}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.searchAll = c.allColumns;
    EXPECT_EQ(list.findItem(c.request), c.expected);
  }
}

// ---- Column layout ---------------------------------------------------------------------------

TEST(ColumnLayout, BytesOfTheEntries) {
  ColumnLayout layout(2);
  layout[0] = {120, 1};
  layout[1] = {-2, 0};
  // Each entry is two 16-bit little-endian values, width then position: 120 is 78 00, position 1
  // is 01 00, and -2 becomes FE FF.
  EXPECT_EQ(layout.toBytes(), (std::vector<std::uint8_t>{0x78, 0, 1, 0, 0xFE, 0xFF, 0, 0}));

  ColumnLayout read(2);
  const std::vector<std::uint8_t> shorter = {0x10, 0x00, 0x01, 0x00, 0x20};  // one entry and a bit
  // Only the whole entry is read; entry 1 keeps its default {100, 1}, and the lone trailing byte
  // is ignored.
  read.fromBytes(shorter);
  EXPECT_EQ(read[0], (ColumnLayout::Entry{16, 1}));
  EXPECT_EQ(read[1], (ColumnLayout::Entry{100, 1}));
}

TEST(ColumnLayout, SavedFromTheControl) {
  TestList list(SortKey::of(0, true));
  FakeControl control(6);
  control.widths = {120, 150, 150, 250, 150, 120};
  list.initialize(&control);
  MemorySettings store;
  store.writing = true;
  list.persistLayout(store);

  // Columns is written before Sort.
  EXPECT_EQ(store.order, (std::vector<std::u16string>{u"Columns", u"Sort"}));
  // Widths come from the control and positions from its column order, each entry written as
  // hexadecimal bytes separated by spaces.
  EXPECT_EQ(store.values[u"Columns"], u"78 00 00 00 96 00 01 00 96 00 02 00 FA 00 03 00 96 00 04 00 78 00 05 00");
  // The sort key is stored as its decimal value, 4096 for the key the list was built with.
  EXPECT_EQ(store.values[u"Sort"], u"4096");
}

TEST(ColumnLayout, RoundTripThroughTheConfiguration) {
  MemorySettings store;
  {
    TestList list;
    FakeControl control(6);
    list.initialize(&control);
    control.moveColumn(4, 1);
    control.widths[2] = 0;
    control.widths[0] = 333;
    list.setSort(SortKey::of(3, true), true, false);
    store.writing = true;
    list.persistLayout(store);
  }
  TestList list;
  FakeControl control(6);
  list.initialize(&control);
  store.writing = false;
  list.persistLayout(store);
  // Column 4 moved to position 1, giving the order 0, 4, 1, 2, 3, 5; widths 333 for column 0 and 0
  // for column 2 come back, and the others stay at 100.
  EXPECT_EQ(control.order, (std::vector<int>{0, 4, 1, 2, 3, 5}));
  EXPECT_EQ(control.widths, (std::vector<int>{333, 100, 0, 100, 100, 100}));
  EXPECT_EQ(list.primarySortKey(), SortKey::of(3, true));

  // The command line reads the same layout without a control.
  TestList offline;
  // Without a control the stored value still applies, and column 2 drops out because its stored
  // width is 0.
  offline.persistLayout(store);
  offline.recomputeVisibleColumns();
  EXPECT_EQ(visible(offline), (std::vector<int>{0, 4, 1, 3, 5}));
}

TEST(ColumnLayout, ReadingAppliesWhatTheValueHolds) {
  struct Case {
    const char* name;
    const char16_t* columns;  // null: key missing
    std::vector<std::string> writes;
    std::vector<int> visibleWithoutControl;
  };
  // An all-zero value and one with two entries at position 0 change nothing. "28 00 05 00" sets
  // column 0 to width 40 at position 5, where it ties with column 5 and comes first, giving 1, 2,
  // 3, 4, 0, 5. Widths of 2500 or -1 are not applied, even offline, so the column stays visible
  // and only its position is used.
  const Case cases[] = {
      {"missing key leaves the inserted columns", nullptr, {}, {0, 1, 2, 3, 4, 5}},
      {"an all-zero value is ignored", u"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       {}, {0, 1, 2, 3, 4, 5}},
      {"two columns at position 0 are ignored", u"50 00 00 00 50 00 00 00", {}, {0, 1, 2, 3, 4, 5}},
      {"a shorter value sets the entries it covers",
       u"28 00 05 00",
       {"1:100:1:w", "2:100:2:w", "3:100:3:w", "4:100:4:w", "0:40:5:w", "5:100:5:w"},
       {1, 2, 3, 4, 0, 5}},
      {"a width of 2500 restores only the position",
       u"C4 09 01 00 64 00 00 00 64 00 02 00 64 00 03 00 64 00 04 00 64 00 05 00",
       {"1:100:0:w", "0:2500:1:-", "2:100:2:w", "3:100:3:w", "4:100:4:w", "5:100:5:w"},
       {1, 0, 2, 3, 4, 5}},
      {"a negative width restores only the position",
       u"64 00 00 00 FF FF 01 00 64 00 02 00 64 00 03 00 64 00 04 00 64 00 05 00",
       {"0:100:0:w", "1:-1:1:-", "2:100:2:w", "3:100:3:w", "4:100:4:w", "5:100:5:w"},
       {0, 1, 2, 3, 4, 5}},
  };
  // Each value is read once with a control, to check what reached it, and once without, to check
  // the visible columns from the layout alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettings store;
    if (c.columns) store.values[u"Columns"] = c.columns;

    TestList list;
    FakeControl control(6);
    list.initialize(&control);
    list.persistLayout(store);
    EXPECT_EQ(control.writes, c.writes);

    TestList offline;
    offline.persistLayout(store);
    offline.recomputeVisibleColumns();
    EXPECT_EQ(visible(offline), c.visibleWithoutControl);
  }
}

TEST(ColumnLayout, SortKeyFromTheConfiguration) {
  MemorySettings store;
  TestList fresh(SortKey::of(0, true));
  // An empty store leaves the key the list was constructed with.
  fresh.persistLayout(store);
  EXPECT_EQ(fresh.primarySortKey().value, 4096u);

  // A stored Sort value replaces the constructed key.
  store.values[u"Sort"] = u"4098";
  TestList loaded(SortKey::of(0, true));
  loaded.persistLayout(store);
  EXPECT_EQ(loaded.primarySortKey(), SortKey::of(2, true));
}

}  // namespace
}  // namespace korvane::listview::testing
