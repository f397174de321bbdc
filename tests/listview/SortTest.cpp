// Sorting: header clicks with secondary keys, the visible-first rule, the list's own
// comparisons against text comparisons, "/sort" name and position resolution, and the
// command-line export's sort.

#include <gtest/gtest.h>

#include "listview/TestList.h"

namespace korvane::listview::testing {
namespace {

using Texts = std::vector<std::u16string>;

// Rows: (description, filename) with a number in column 0's comparison.
class SortTest : public ::testing::Test {
 protected:
  // Every test starts from these five rows, column 0 compared by number, on a six-column fake
  // control; by filename the collection order is b, z, a, c, y.
  void SetUp() override {
    list.initialize(&control);
    list.numericColumn0 = true;
    // column 0 (number), 1 description, 2 filename
    add(3, u"Run .EXE file", u"b.exe");
    add(1, u"open file or folder", u"z.txt");
    add(2, u"Run .EXE file", u"a.exe");
    add(1, u"Run .EXE file", u"c.exe");
    add(5, u"Open file or folder", u"y.txt");
  }
  void add(std::int64_t number, std::u16string description, std::u16string file) {
    // Column 0's text is '#' and the number as one character counted from '0', e.g. 3 gives "#3";
    // the fixture's numbers stay within 1 to 5.
    list.add({u"#" + std::u16string(1, char16_t(u'0' + number)), description, file}, number);
  }
  Texts files() const { return list.columnTexts(2); }

  TestList list;
  // Header images start at -2, so the checks below show which columns the sort has set.
  FakeControl control{6};
};

TEST_F(SortTest, HeaderClicksSortAndReverse) {
  // A first plain click sorts ascending; header image 0 marks ascending and 1 descending, and the
  // other columns are set to -1.
  list.onColumnClick(2, false);
  EXPECT_EQ(files(), (Texts{u"a.exe", u"b.exe", u"c.exe", u"y.txt", u"z.txt"}));
  EXPECT_EQ(list.primarySortKey(), SortKey::of(2));
  EXPECT_EQ(control.headerImages, (std::vector<int>{-1, -1, 0, -1, -1, -1}));

  list.onColumnClick(2, false);
  EXPECT_EQ(files(), (Texts{u"z.txt", u"y.txt", u"c.exe", u"b.exe", u"a.exe"}));
  EXPECT_EQ(list.primarySortKey(), SortKey::of(2, true));
  EXPECT_EQ(control.headerImages, (std::vector<int>{-1, -1, 1, -1, -1, -1}));

  list.onColumnClick(0, false);  // another column starts ascending
  EXPECT_EQ(list.primarySortKey(), SortKey::of(0));
  EXPECT_EQ(control.headerImages, (std::vector<int>{0, -1, -1, -1, -1, -1}));
  EXPECT_GT(control.redraws, 0);
}

TEST_F(SortTest, SecondaryKeysBreakTies) {
  // Ignoring case, "open file or folder" sorts before "Run .EXE file"; the ties keep collection
  // order, z before y and b, a, c.
  list.onColumnClick(1, false);  // descriptions ignoring case; ties keep collection order
  EXPECT_EQ(files(), (Texts{u"z.txt", u"y.txt", u"b.exe", u"a.exe", u"c.exe"}));

  // With the number as second key, the Run rows numbered 3, 2, 1 become c, a, b, and the open rows
  // 1 and 5 stay z, y.
  list.onColumnClick(0, true);  // then by number
  EXPECT_EQ(files(), (Texts{u"z.txt", u"y.txt", u"c.exe", u"a.exe", u"b.exe"}));
  EXPECT_EQ(list.secondarySortKeys().size(), 1u);
  EXPECT_EQ(control.headerImages[1], 0);  // the mark stays on the primary column
  EXPECT_EQ(control.headerImages[0], -1);

  list.onColumnClick(0, true);  // the same column again reverses only that key
  // Reversed numbers give y (5) before z (1) and b, a, c by 3, 2, 1, while the descriptions stay
  // ascending.
  EXPECT_EQ(files(), (Texts{u"y.txt", u"z.txt", u"b.exe", u"a.exe", u"c.exe"}));
  list.onColumnClick(0, true);  // and back
  EXPECT_EQ(files(), (Texts{u"z.txt", u"y.txt", u"c.exe", u"a.exe", u"b.exe"}));

  list.onColumnClick(2, true);  // a third key
  EXPECT_EQ(list.secondarySortKeys().size(), 2u);
  list.updateView();  // a reload sorts with every key and leaves them alone
  // Filenames break no tie here, since no two rows share both description and number.
  EXPECT_EQ(files(), (Texts{u"z.txt", u"y.txt", u"c.exe", u"a.exe", u"b.exe"}));
  EXPECT_EQ(list.secondarySortKeys().size(), 2u);

  list.onColumnClick(1, false);  // a plain click drops the secondary keys and reverses
  EXPECT_TRUE(list.secondarySortKeys().empty());
  // Column 1 was the primary key, so the plain click turned it descending.
  EXPECT_EQ(list.primarySortKey(), SortKey::of(1, true));
}

TEST_F(SortTest, AtMostSixteenSecondaryKeys) {
  // Twenty shift-clicks alternating between columns 0 and 2, more than the limit of sixteen.
  for (int i = 0; i < 20; ++i) list.onColumnClick(i % 2 ? 2 : 0, true);
  EXPECT_EQ(list.secondarySortKeys().size(), 16u);
  const SortKey last = list.secondarySortKeys().back();
  list.onColumnClick(3, true);  // a new column is ignored
  EXPECT_EQ(list.secondarySortKeys().size(), 16u);
  list.onColumnClick(last.column(), true);  // the last key still reverses
  EXPECT_EQ(list.secondarySortKeys().back(), last.flipped());
}

TEST_F(SortTest, HiddenRowsStayBehindTheVisibleOnes) {
  // Rows hidden by the quick filter leave the control's item count but stay in the block, behind
  // the visible rows.
  list.filterOn = true;
  list.row(0).setHiddenByFilter(true);  // b.exe
  list.row(3).setHiddenByFilter(true);  // c.exe
  list.setPrimarySortKey(SortKey::of(2));
  list.updateView();
  EXPECT_EQ(control.items, 3);
  // Visible a, y, z come first and the hidden b, c follow, themselves in key order.
  EXPECT_EQ(files(), (Texts{u"a.exe", u"y.txt", u"z.txt", u"b.exe", u"c.exe"}));
  list.onColumnClick(2, false);
  // Reversing reverses each group on its own: z, y, a, then c, b.
  EXPECT_EQ(files(), (Texts{u"z.txt", u"y.txt", u"a.exe", u"c.exe", u"b.exe"}));
}

TEST(Sorting, ListComparisonAgainstTextComparison) {
  struct Case {
    const char* name;
    bool numeric;
    Texts texts;
    std::vector<std::int64_t> numbers;
    Texts expected;
  };
  const Case cases[] = {
      {"the list's own comparison", true, {u"10", u"9", u"100"}, {10, 9, 100}, {u"9", u"10", u"100"}},
      {"numbers as text sort as text", false, {u"10", u"9", u"100"}, {10, 9, 100}, {u"10", u"100", u"9"}},
      {"case folds to lower case, ASCII only", false, {u"Zed", u"_x", u"apple", u"\u00E9t\u00E9", u"\u00C9t\u00E9"},
       {0, 0, 0, 0, 0}, {u"_x", u"apple", u"Zed", u"\u00C9t\u00E9", u"\u00E9t\u00E9"}},
      {"rows equal ignoring case keep their order", false, {u"b", u"A", u"B", u"a"}, {0, 0, 0, 0},
       {u"A", u"a", u"b", u"B"}},
  };
  // Folding to lower case puts '_' (0x5F) before the letters, since 'a' is 0x61; U+00C9 and U+00E9
  // are not folded and sort last, by code unit, above 'z'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestList list;
    // With numericColumn0 off, compare answers kCompareTexts, so "10" sorts before "9" as text.
    list.numericColumn0 = c.numeric;
    for (std::size_t i = 0; i < c.texts.size(); ++i) list.add({c.texts[i]}, c.numbers[i]);
    list.setSort(SortKey::of(0), true, false);
    EXPECT_EQ(list.columnTexts(0), c.expected);
  }
}

TEST(Sorting, KeysOutsideTheColumnTableLeaveTheOrder) {
  MemorySettings store;
  store.values[u"Sort"] = u"99";  // a damaged configuration
  TestList list;
  // The store reads by default, so persistLayout takes the out-of-range Sort value.
  list.persistLayout(store);
  for (auto text : {u"c", u"a", u"b"}) list.add({text});
  list.updateView();
  EXPECT_EQ(list.columnTexts(0), (Texts{u"c", u"a", u"b"}));
}

TEST(Sorting, TextsKeptForTheSortGiveTheSameOrder) {
  // Texts with a long shared beginning, case differences, equal texts and empty ones.
  std::vector<std::vector<std::u16string>> rows;
  // A fixed seed and this linear congruential step, wrapping modulo 2^32, give the same 400 rows
  // on every run.
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  // words[3] is empty, and words[4] and words[5] repeat the prefix every cell already starts with,
  // so many texts share a long beginning and differ only in case.
  const std::u16string words[] = {u"alpha", u"Alpha", u"beta", u"", u"C:\\Program Files\\b", u"C:\\program files\\A"};
  for (int i = 0; i < 400; ++i) {
    std::vector<std::u16string> cells;
    for (int c = 0; c < 3; ++c) {
      std::u16string text = u"C:\\Program Files\\" + words[next() % 6];
      if (next() % 3 == 0) text += std::u16string(1, char16_t(u'a' + next() % 3));
      cells.push_back(text);
    }
    rows.push_back(cells);
  }
  const std::vector<SortKey> sorts[] = {
      {SortKey::of(1)}, {SortKey::of(1, true)}, {SortKey::of(0), SortKey::of(2, true)},
      {SortKey::of(2, true), SortKey::of(1), SortKey::of(0)}};
  // Each key set is sorted three ways: texts not stable, stable and answered from the pool, and
  // stable but answered through the scratch buffer; all three orders must match.
  for (const auto& keys : sorts) {
    std::vector<std::vector<std::int64_t>> orders;
    for (int mode = 0; mode < 3; ++mode) {
      TestList list;
      list.stableTexts = mode > 0;
      list.viaScratch = mode == 2;  // claims stable texts but answers the scratch buffer
      list.filterOn = true;
      // A row's number is its index, so the order reads back as identities; every fifth row is
      // hidden and so sorts behind the visible ones.
      for (std::size_t i = 0; i < rows.size(); ++i) list.add(rows[i], static_cast<std::int64_t>(i), i % 5 == 0);
      list.setSort(keys[0], true, false);
      for (std::size_t k = 1; k < keys.size(); ++k) {
        // Secondary keys come from shift-clicks, and a second click on the same last column turns
        // that key descending.
        list.onColumnClick(keys[k].column(), true);
        if (keys[k].descending()) list.onColumnClick(keys[k].column(), true);
      }
      std::vector<std::int64_t> order;  // the rows' identities in sorted order
      for (int i = 0; i < list.rowCount(); ++i)
        order.push_back(static_cast<const TestRow&>(list.row(static_cast<std::size_t>(i))).number);
      orders.push_back(order);
    }
    EXPECT_EQ(orders[1], orders[0]);
    EXPECT_EQ(orders[2], orders[0]);
  }
}

// ---- Command line ----------------------------------------------------------------------------

TEST(Sorting, SortKeyByName) {
  struct Case {
    const char* name;
    std::u16string text;
    bool descending;
    std::vector<int> hiddenColumns;
    SortKey expected;
  };
  // Positions count from 0 among the visible columns: with column 1 hidden they are 0, 2, 3, 4, 5,
  // so "2" names column 3.
  const Case cases[] = {
      {"a position among the visible columns", u"2", false, {}, SortKey::of(2)},
      {"positions count visible columns only", u"2", false, {1}, SortKey::of(3)},
      {"two digits", u"05", false, {}, SortKey::of(5)},
      {"a digit then a letter", u"1x", false, {}, SortKey::of(1)},
      {"a position past the visible columns", u"6", false, {}, SortKey::of(0)},
      {"three characters are a name, not a position", u"100", false, {}, SortKey::of(0)},
      {"a title ignoring case, descending", u"filename", true, {}, SortKey::of(2, true)},
      {"a hidden column by title", u"Full Path", false, {3}, SortKey::of(3)},
      {"part of a title: the last column containing it", u"file", false, {}, SortKey::of(5)},
      {"part of one title", u"INFO", false, {}, SortKey::of(4)},
      {"an exact title before a containing one", u"Description", false, {}, SortKey::of(1)},
      {"the empty text is in every title", u"", false, {}, SortKey::of(5)},
      {"no such column", u"nothing", true, {}, SortKey::of(0, true)},
      {"the built-in title of a translated column", u"More Information", false, {}, SortKey::of(4)},
      {"the display title of a translated column", u"Plus", false, {}, SortKey::of(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestList list;
    // Column 4 gets a display title that differs from its built-in one, so a lookup can match
    // either.
    list.table[4].displayTitle = u"Plus d'infos";
    list.initialize(nullptr);
    // A width of 0 hides a column from positions, but a title still finds it.
    for (int hidden : c.hiddenColumns) list.layout()[static_cast<std::size_t>(hidden)].width = 0;
    // "file" matches Filename (2) and File Extension (5), case ignored, and the later column wins;
    // text that matches nothing gives column 0 with the requested direction.
    list.addSortKeyByName(c.text, c.descending);
    ASSERT_EQ(list.commandLineSortKeys().size(), 1u);
    EXPECT_EQ(list.commandLineSortKeys()[0], c.expected);
  }
}

TEST(Sorting, SortForExport) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, bool>> sortSwitches;
    bool noSort;
    Texts expected;  // column 2 in block order
  };
  const Case cases[] = {
      {"the primary key when no /sort was given", {}, false, {u"z", u"y", u"x", u"w"}},
      {"one /sort", {{u"Filename", false}}, false, {u"w", u"x", u"y", u"z"}},
      {"two /sort: the first, then the second", {{u"1", false}, {u"~2", true}}, false, {u"x", u"w", u"z", u"y"}},
      {"/nosort keeps the collection order", {{u"Filename", false}}, true, {u"y", u"w", u"z", u"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list's own key is filename descending; rows y and x are hidden by the filter, yet they
    // sort among the others.
    TestList list(SortKey::of(2, true));
    list.filterOn = true;  // the quick filter plays no part in a full export's order
    list.add({u"", u"B", u"y"}, 0, true);
    list.add({u"", u"A", u"w"});
    list.add({u"", u"B", u"z"});
    list.add({u"", u"A", u"x"}, 0, true);
    for (const auto& [text, descending] : c.sortSwitches)
      list.addSortKeyByName(descending ? std::u16string_view(text).substr(1) : std::u16string_view(text), descending);
    // Two switches sort by Description (position 1), then filename descending: A rows w, x become
    // x, w, and B rows y, z become z, y.
    list.sortForExport(c.noSort);
    EXPECT_EQ(list.columnTexts(2), c.expected);
  }
}

}  // namespace
}  // namespace korvane::listview::testing
