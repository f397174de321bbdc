/*
 * Checks ActionListView and the helpers around it over fake platform services. The checks run from
 * how rows keep their texts through filtering, sorting, icons, colours and export to collection
 * passes over disk images. The fixture installs the fakes through ScopedPlatform before it builds
 * the list. Tests add rows with addItem and read them back through cell or actionRow.
 */
#include "Fakes.h"
#include "actions/ActionListView.h"
#include "base/Text.h"
#include "base/TimeConvert.h"
#include "platform/image/ImagePlatform.h"
#include "support/Localisation.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/HiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace korvane::actions {
namespace {

using namespace testing;
using exporting::ExportFormat;
using listview::SortKey;

// One hour in FileTime ticks of 100 nanoseconds: 3,600 seconds × 10,000,000.
constexpr FileTime kHour = 36000000000ULL;
constexpr FileTime kNow = 0x01D8000000000000ULL;  // 2021-11

// The list over a platform of fakes: a clock at kNow, drives C: (fixed) and N: (remote),
// version resources, and output files in memory.
class ActionList : public ::testing::Test {
 protected:
  ActionList() {
    // C: counts as a fixed drive and N: as a remote one; the fake knows no other letter, which the
    // icon test relies on for Q:.
    volumes_->types = {{u'C', platform::drive_type::fixed}, {u'N', platform::drive_type::remote}};
    platform::Platform p;
    p.volumes = volumes_;
    p.versionResources = versions_;
    p.files = files_;
    p.clock = clock_;
    // The fakes are installed before the list is built. Since scope_ is declared before list_, the
    // list is destroyed first, while the fakes are still installed.
    scope_ = std::make_unique<platform::ScopedPlatform>(std::move(p));
    list_ = std::make_unique<ActionListView>(settings_);
  }

  // Builds a row the way collection does, with the setters that store the path and
  // more-information text.
  ActionItem item(ActionType type, std::u16string path, FileTime time, std::u16string moreInfo = {}) {
    ActionItem i;
    i.type = type;
    i.setPath(path);
    i.setMoreInfo(moreInfo);
    i.time = time;
    return i;
  }
  std::u16string cell(std::size_t row, int column) {
    std::u16string scratch;
    // getText may answer a view into scratch, so the text is copied before scratch goes out of
    // scope.
    return std::u16string(list_->getText(list_->row(row), column, scratch));
  }

  config::Settings settings_;
  std::shared_ptr<FakeVolumes> volumes_ = std::make_shared<FakeVolumes>();
  std::shared_ptr<FakeVersionResources> versions_ = std::make_shared<FakeVersionResources>();
  std::shared_ptr<MemoryFiles> files_ = std::make_shared<MemoryFiles>();
  std::shared_ptr<FixedClock> clock_ = std::make_shared<FixedClock>(kNow);
  std::unique_ptr<platform::ScopedPlatform> scope_;
  std::unique_ptr<ActionListView> list_;
};

TEST_F(ActionList, RowsKeepTheirTextsInThePool) {
  list_->addItem(item(ActionType::OpenSaveDialogFile, u"C:\\Docs\\report.final.docx", 10));
  list_->addItem(item(ActionType::SoftwareInstallation, u"", 20, u"Text Editor"));
  for (int i = 0; i < 10; ++i) list_->addItem(item(ActionType::OpenFileOrFolder, u"C:\\a.b\\file", 30));
  ASSERT_EQ(list_->rowCount(), 12);
  // Texts enter the pool in the order rows arrive: row 0's path is 0, row 1's empty path is 1 and
  // its text is 2. An empty more-information text is not stored and reads as -1.
  EXPECT_EQ(list_->actionRow(0).pathIndex, 0);
  EXPECT_EQ(list_->actionRow(0).moreInfoIndex, -1);
  EXPECT_EQ(list_->actionRow(1).pathIndex, 1);  // an empty path is stored too
  EXPECT_EQ(list_->actionRow(1).moreInfoIndex, 2);
  EXPECT_EQ(list_->stringPool().count(), 13);  // ten rows with one path: ten copies

  // The columns are 0 time, 1 description, 2 file name, 3 full path, 4 more information and 5
  // extension. The extension follows the last dot of the file name, so report.final.docx gives
  // docx.
  EXPECT_EQ(cell(0, 1), u"Select file in open/save dialog-box");
  EXPECT_EQ(cell(0, 2), u"report.final.docx");
  EXPECT_EQ(cell(0, 3), u"C:\\Docs\\report.final.docx");
  EXPECT_EQ(cell(0, 4), u"");
  EXPECT_EQ(cell(0, 5), u"docx");
  EXPECT_EQ(cell(1, 2), u"");
  EXPECT_EQ(cell(1, 4), u"Text Editor");
  EXPECT_EQ(cell(1, 5), u"");
  EXPECT_EQ(cell(2, 2), u"file");
  EXPECT_EQ(cell(2, 5), u"");  // the dot is in a folder name

  // Times: empty for 0 and for years up to 1985; GMT or local (the fakes' zone is UTC).
  list_->addItem(item(ActionType::Sleep, u"", 132753168000000000ULL));
  list_->addItem(item(ActionType::Sleep, u"", 0));
  EXPECT_EQ(cell(12, 0), u"2021-09-05 12:00:00");
  EXPECT_EQ(cell(13, 0), u"");
  settings_.showTimeInGMT = 1;
  EXPECT_EQ(cell(12, 0), u"2021-09-05 12:00:00");

  // A new load starts from an empty pool: the first row's path is index 0 again.
  list_->clearRows();
  list_->loadRows();
  EXPECT_EQ(list_->stringPool().count(), 0);
}

TEST_F(ActionList, TheTimeFilterKeepsOnlyTheRecentPeriod) {
  settings_.lastTimeFilter = 1;  // the default period: 1 day
  // Only the row 23 hours old passes. The rows 25 and exactly 24 hours old fail the lower limit,
  // and the rows at kNow and an hour ahead are left out too.
  const FileTime times[] = {kNow - 23 * kHour, kNow - 25 * kHour, kNow + kHour, kNow, kNow - 24 * kHour};
  for (FileTime t : times) list_->addItem(item(ActionType::Sleep, u"", t));
  ASSERT_EQ(list_->rowCount(), 1);
  EXPECT_EQ(list_->actionRow(0).time, kNow - 23 * kHour);

  struct Case {
    std::int32_t value, unit;
    FileTime expected;
  };
  // The units are as the expected values show them: 1 counts seconds (90 × 10,000,000 =
  // 900,000,000 ticks), 2 minutes (120 s = 1,200,000,000 ticks), 3 hours and 4 days.
  const Case cases[] = {
      {90, 1, kNow - 900000000ULL},
      {2, 2, kNow - 1200000000ULL},
      {5, 3, kNow - 5 * kHour},
      {1, 4, kNow - 24 * kHour},
      {1, 7, kNow},                      // an unknown unit: a period of 0
      {30000, 4, kNow - 30000 * 24 * kHour},  // past 2^31 seconds, without wrapping around
      {2147483647, 4, 0},                // longer than the whole range: from its start
  };
  for (const auto& c : cases)
    EXPECT_EQ(timeFilterLowerLimit(kNow, c.value, c.unit), c.expected) << c.value << " " << c.unit;

  list_->clearRows();
  settings_.lastTimeFilterUnit = 7;  // nothing passes a period of 0
  list_->addItem(item(ActionType::Sleep, u"", kNow - 1));
  EXPECT_EQ(list_->rowCount(), 0);
  settings_.lastTimeFilterUnit = 4;
  settings_.lastTimeFilterValue = 30000;  // about 82 years
  // A row 50 years old passes, so the list itself computes the 30000-day limit without the wrap
  // that the case table rules out.
  list_->addItem(item(ActionType::Sleep, u"", kNow - 50 * 365 * 24 * kHour));
  EXPECT_EQ(list_->rowCount(), 1);
}

TEST_F(ActionList, ExecutablesOnFixedDrivesGetTheirVersionStrings) {
  versions_->files[u"C:\\Tools\\App.exe"] = {};  // a resource without any of the four strings
  versions_->files[u"C:\\Tools\\Full.exe"] = {
      {u"\\StringFileInfo\\040904E4\\CompanyName", utf16(u"Contoso")},
      {u"\\StringFileInfo\\040904E4\\ProductName", utf16(u"Tools")},
      {u"\\StringFileInfo\\040904E4\\FileDescription", utf16(u"Full tool")},
      {u"\\StringFileInfo\\040904E4\\FileVersion", utf16(u"2.0")},
  };
  // The network drive's file has all four strings, so its empty cell below comes from the drive
  // type and not from a missing resource.
  versions_->files[u"N:\\Tools\\App.exe"] = versions_->files[u"C:\\Tools\\Full.exe"];
  list_->addItem(item(ActionType::RunExecutable, u"C:\\Tools\\App.exe", 1));
  list_->addItem(item(ActionType::RunExecutable, u"C:\\Tools\\Full.exe", 1));
  list_->addItem(item(ActionType::RunExecutable, u"N:\\Tools\\App.exe", 1));  // a network drive
  list_->addItem(item(ActionType::RunExecutable, u"C:\\Tools\\Gone.exe", 1));  // no resource
  list_->addItem(item(ActionType::OpenFileOrFolder, u"C:\\Tools\\Full.exe", 1));  // not a run
  // An empty resource still gives all four fields, joined by ", ". A network drive, a missing
  // resource or an action other than a run give no text at all.
  EXPECT_EQ(cell(0, 4), u", , , ");
  EXPECT_EQ(cell(1, 4), u"Contoso, Tools, Full tool, 2.0");
  EXPECT_EQ(cell(2, 4), u"");
  EXPECT_EQ(cell(3, 4), u"");
  EXPECT_EQ(cell(4, 4), u"");
}

TEST_F(ActionList, SortsTimesChronologicallyAndDescriptionsByTextThenTime) {
  list_->addItem(item(ActionType::UserLogon, u"", 30));
  list_->addItem(item(ActionType::SoftwareInstallation, u"", 10, u"b"));
  list_->addItem(item(ActionType::UserLogon, u"", 20));
  list_->addItem(item(ActionType::BlueScreen, u"", 40));
  list_->addItem(item(ActionType::SoftwareInstallation, u"", 50, u"a"));

  // The Description key is ascending and is the only key. Rows sharing a description come out by
  // time, so the installations are 10 then 50 and the logons 20 then 30.
  list_->addSortKeyByName(u"Description", false);
  list_->sortForExport(false);
  std::vector<std::pair<std::int32_t, FileTime>> order;
  for (int i = 0; i < list_->rowCount(); ++i) order.emplace_back(list_->actionRow(i).type, list_->actionRow(i).time);
  // Each pair is a type and a time: the blue screen first, then the installations, then the
  // logons, in the order of their description texts.
  const std::vector<std::pair<std::int32_t, FileTime>> expected = {{12, 40}, {4, 10}, {4, 50}, {13, 20}, {13, 30}};
  EXPECT_EQ(order, expected);

  // The default sort is the action time, newest first.
  EXPECT_EQ(list_->defaultSort(), SortKey::of(0, true));
  // A list given no sort key uses defaultSort. The newest time comes first, and 5 ends up last,
  // after 7.
  ActionListView fresh(settings_);
  fresh.addItem(item(ActionType::Sleep, u"", 5));
  fresh.addItem(item(ActionType::Sleep, u"", 0x01D0000000000000));
  fresh.addItem(item(ActionType::Sleep, u"", 7));
  fresh.sortForExport(false);
  EXPECT_EQ(fresh.actionRow(0).time, 0x01D0000000000000u);
  EXPECT_EQ(fresh.actionRow(2).time, 5u);
}

// Every sort gives the order that comparing the rows pair by pair (compareOnKey) gives: a
// stable sort, visible rows first. Rows: equal keys, case differences, empty cells, non-ASCII
// letters (not folded), numbers in text, texts that differ only in length or far in or by
// trailing NUL characters, and
// enough rows sharing a long beginning that the texts are ranked a few characters at a time.
TEST_F(ActionList, EverySortKeepsTheOrderOfThePairwiseComparison) {
  struct Row {
    ActionType type;
    std::u16string path;
    FileTime time;
    std::u16string moreInfo;
  };
  std::vector<Row> rows = {
      {ActionType::RunExecutable, u"N:\\Docs\\Report.txt", 50, u"Vendor, Tool"},
      {ActionType::RunExecutable, u"n:\\docs\\report.TXT", 50, u"vendor, tool"},
      {ActionType::Sleep, u"", 50, u""},
      {ActionType::Sleep, u"", 10, u""},
      {ActionType::OpenFileOrFolder, u"N:\\Docs\\report10.txt", 20, u"10"},
      {ActionType::OpenFileOrFolder, u"N:\\Docs\\report9.txt", 20, u"9"},
      {ActionType::OpenFileOrFolder, u"N:\\Docs\\report100.txt", 30, u"100"},
      {ActionType::OpenSaveDialogFile, u"N:\\Docs\\\u00E9t\u00E9.doc", 40, u"\u00C9t\u00E9"},
      {ActionType::OpenSaveDialogFile, u"N:\\Docs\\\u00C9T\u00C9.DOC", 40, u"\u00E9t\u00E9"},
      {ActionType::OpenSaveDialogFile, u"N:\\Docs\\Zebra.doc", 45, u"Zebra"},
      {ActionType::OpenSaveDialogFile, u"N:\\Docs\\_under.doc", 45, u"_"},
      {ActionType::ViewFolderInExplorer, u"N:\\a\\b", 60, u"x"},
      {ActionType::ViewFolderInExplorer, u"N:\\a\\b\\", 60, u"X"},
      {ActionType::ViewFolderInExplorer, u"N:\\a\\bc", 60, u"x "},
      {ActionType::ViewFolderInExplorer, u"N:\\A\\B", 5, u""},
      {ActionType::SystemStarted, u"noextension", 0, u""},
      {ActionType::SystemStarted, u"dot.", 0, u""},
  };
  // The 120 generated rows share the long folder prefix. They vary in folder case, number,
  // extension case, a trailing x, empty or NUL-padded more-information text, type and time.
  for (int i = 0; i < 120; ++i) {
    const std::u16string number = fromAscii(std::to_string(i % 13));
    std::u16string path = u"N:\\Program Files\\Vendor\\Product\\" + std::u16string(i % 2 ? u"Bin" : u"bin") + u"\\file" +
                          number + (i % 3 == 0 ? u".EXE" : u".exe");
    if (i % 7 == 0) path += u"x";
    std::u16string moreInfo = i % 4 ? u"Vendor Corporation, Product, " + number : u"";
    if (i % 8 == 1) moreInfo += std::u16string(1 + i % 3, u'\0');  // a text and the same text with NULs after it
    rows.push_back({static_cast<ActionType>(1 + i % 22), path, static_cast<FileTime>(i % 9), moreInfo});
  }
  for (const Row& r : rows) list_->addItem(item(r.type, r.path, r.time, r.moreInfo));
  ASSERT_EQ(list_->rowCount(), static_cast<int>(rows.size()));
  // With the quick filter on, the rows hidden here, every fifth one, count as hidden, so the sorts
  // must put visible rows first.
  settings_.useQuickFilter = 1;
  for (std::size_t i = 0; i < rows.size(); i += 5) list_->row(i).setHiddenByFilter(true);

  // Rows are known by their path's index in the pool, which is unique.
  auto identities = [&] {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < list_->rowCount(); ++i) ids.push_back(list_->actionRow(static_cast<std::size_t>(i)).pathIndex);
    return ids;
  };
  // The reference is a stable sort of positions by the same compareOnKey, with keys tried in turn
  // and visible rows ahead when asked. Ties keep their addition order.
  auto pairwiseOrder = [&](const std::vector<SortKey>& keys, bool visibleFirst) {
    std::vector<std::size_t> positions(static_cast<std::size_t>(list_->rowCount()));
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
      const auto& x = list_->row(a);
      const auto& y = list_->row(b);
      if (visibleFirst && list_->isRowVisible(x, a) != list_->isRowVisible(y, b)) return list_->isRowVisible(x, a);
      for (SortKey key : keys)
        if (const int result = list_->compareOnKey(x, y, key); result != 0) return result < 0;
      return false;
    });
    std::vector<std::int32_t> ids;
    for (std::size_t p : positions) ids.push_back(list_->actionRow(p).pathIndex);
    return ids;
  };

  // Each column is set as the only key, ascending and then descending.
  for (int column = 0; column < list_->columnCount(); ++column) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "column " << column << (descending ? " descending" : " ascending"));
      const SortKey key = SortKey::of(column, descending);
      const auto expected = pairwiseOrder({key}, true);
      list_->setSort(key, true, false);
      EXPECT_EQ(identities(), expected);
    }
  }
  // Secondary keys: description, then extension descending, then file name.
  list_->setSort(SortKey::of(1), true, false);
  const auto expected = pairwiseOrder({SortKey::of(1), SortKey::of(5, true), SortKey::of(2)}, true);
  list_->setSort(SortKey::of(5), false, true);
  list_->setSort(SortKey::of(5), false, true);  // again: descending
  list_->setSort(SortKey::of(2), false, true);
  EXPECT_EQ(identities(), expected);
  // The command-line export: every row takes part, hidden or not.
  list_->addSortKeyByName(u"More Information", true);
  list_->addSortKeyByName(u"Full Path", false);
  const auto exported = pairwiseOrder({SortKey::of(4, true), SortKey::of(3)}, false);
  list_->sortForExport(false);
  EXPECT_EQ(identities(), exported);
}

TEST_F(ActionList, IconsAreLookedUpByNameAndAttributes) {
  struct Case {
    ActionType type;
    std::u16string path;
    IconQuery expected;
  };
  // Local fixed-drive files are asked for by full path. Remote paths, UNC paths and drives of
  // unknown type are asked for by file name alone, and folders add the 0x10 attributes. An
  // installation without a path asks for a.exe.
  const Case cases[] = {
      {ActionType::RunExecutable, u"C:\\Tools\\App.exe", {u"C:\\Tools\\App.exe", 0}},
      {ActionType::RunExecutable, u"N:\\Tools\\App.exe", {u"App.exe", 0}},  // remote: the name alone
      {ActionType::RunExecutable, u"Q:\\Tools\\App.exe", {u"Q:\\Tools\\App.exe", 0}},  // no root dir
      {ActionType::OpenFileOrFolder, u"\\\\server\\share\\a.txt", {u"a.txt", 0}},
      {ActionType::SoftwareInstallation, u"", {u"a.exe", 0}},
      {ActionType::OpenFileOrFolder, u"C:\\Windows\\System32\\drivers", {u"C:\\Windows\\System32\\drivers", 0x10}},
      {ActionType::ViewFolderInExplorer, u"C:\\Data.old", {u"C:\\Data.old", 0x10}},
  };
  volumes_->types[u'Z'] = platform::drive_type::unknown;
  for (const auto& c : cases) EXPECT_EQ(iconQueryOf(static_cast<std::int32_t>(c.type), c.path), c.expected) << narrow(c.path);
  EXPECT_EQ(iconQueryOf(1, u"Z:\\x.exe"), (IconQuery{u"x.exe", 0}));  // a drive of unknown type

  struct Lookup final : IconLookup {
    int smallIconIndex(std::u16string_view name, std::uint32_t attributes) override {
      asked.push_back(std::u16string(name));
      // Answers the attributes + 7, so the folder row below gets 0x10 + 7 = 0x17, and the name it
      // was asked for is recorded.
      return static_cast<int>(attributes) + 7;
    }
    std::vector<std::u16string> asked;
  } lookup;
  list_->addItem(item(ActionType::ViewFolderInExplorer, u"C:\\Users", 1));
  EXPECT_EQ(list_->rowImage(list_->row(0)), 0);  // no look-up: image 0
  list_->setIconLookup(&lookup);
  EXPECT_EQ(list_->rowImage(list_->row(0)), 0x17);
  EXPECT_EQ(lookup.asked, std::vector<std::u16string>{u"C:\\Users"});
}

TEST_F(ActionList, RowColours) {
  constexpr exporting::Color grey = 0xE0E0E0, none = exporting::kNoColor;
  // Without odd/even marking or a colour mode, no row is coloured.
  EXPECT_EQ(rowColoursAt(1, settings_), (RowColours{none, none}));
  settings_.markOddEvenRows = 1;
  // With odd/even marking, even rows keep the default colours and odd rows get text colour 0 on
  // grey.
  EXPECT_EQ(rowColoursAt(0, settings_), (RowColours{none, none}));
  EXPECT_EQ(rowColoursAt(1, settings_), (RowColours{0, grey}));
  EXPECT_EQ(rowColoursAt(5, settings_), (RowColours{0, grey}));
  settings_.rowColourMode = 2000;  // the gradient wins over odd/even marking
  // Colours pack red in the low byte, as COLORREF does.
  const auto rgb = [](unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); };
  // Across the gradient only green moves: 176 at row 0, 215 at row 8 and 255 at row 16, while row
  // 80 is back at row 0's colour. The text keeps no colour in each of these cases.
  EXPECT_EQ(rowColoursAt(0, settings_), (RowColours{none, rgb(255, 176, 176)}));
  EXPECT_EQ(rowColoursAt(8, settings_), (RowColours{none, rgb(255, 215, 176)}));
  EXPECT_EQ(rowColoursAt(16, settings_), (RowColours{none, rgb(255, 255, 176)}));
  EXPECT_EQ(rowColoursAt(80, settings_), (RowColours{none, rgb(255, 176, 176)}));

  listview::CellDraw cell;
  cell.item = 16;
  // customDrawSubItem gives a cell the colours of its item's row, here row 16's gradient colour.
  list_->customDrawSubItem(cell);
  EXPECT_EQ(cell.background, rgb(255, 255, 176));
  EXPECT_EQ(cell.textColor, none);
}

TEST_F(ActionList, WritesItsHtmlPageAndXmlDocument) {
  list_->addItem(item(ActionType::SoftwareInstallation, u"C:\\Editor\\editor.exe", 0, u"Editor <2>"));
  list_->setSaveEncoding(exporting::SaveEncoding::Utf8);
  // The head is compared byte for byte, so a change to the title, the header row colour or the
  // line ends fails here.
  ASSERT_TRUE(list_->exportAll(u"out.html", ExportFormat::HtmlHorizontal));
  const std::string page = files_->written[u"out.html"];
  const std::string head =
      "\xEF\xBB\xBF<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
      "<html><head><title>User Actions and Events List</title></head>\r\n<body>\r\n"
      " <h3>User Actions and Events List</h3>\r\n"
      "<br><h4>Created by using <a href=\"https://korvane.example/\" target=\"newwin\">Korvane</a></h4><p>"
      "<table border=\"1\" cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">\r\n<th>Action Time\r\n";
  EXPECT_EQ(page.substr(0, head.size()), head);
  // More-information text is escaped for HTML, so <2> is written as &lt;2&gt;.
  EXPECT_NE(page.find("<td bgcolor=#FFFFFF nowrap>Editor &lt;2&gt;"), std::string::npos);
  const std::string tail = "</table>\r\n\r\n</body></html>";
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

  ASSERT_TRUE(list_->exportAll(u"out.xml", ExportFormat::Xml));
  const std::string xml = files_->written[u"out.xml"];
  // A time of 0 gives an empty action_time element, just as it gives an empty cell.
  EXPECT_NE(xml.find("<user_actions_and_events_list>\r\n<item>\r\n<action_time></action_time>\r\n"
                     "<description>Software Installation</description>\r\n<filename>editor.exe</filename>"),
            std::string::npos);

  // A language file with a character set and right-to-left text changes the page frame.
  ::korvane::testing::TempFolder folder;
  const auto language = folder.write("k_lng.ini", std::string("[general]\r\nrtl=1\r\ncharset=windows-1255\r\n"
                                                              "[strings]\r\n8=Liste\r\n6=Erstellt mit\r\n"));
  // The shared localisation is reset before loading and again after the exports, so later tests
  // see the built-in strings.
  localisation().reset();
  localisation().load(fromUtf8(language.string()));
  ActionTable translated(settings_);  // the table alone, as the command-line export writes it
  translated.setSaveEncoding(exporting::SaveEncoding::Utf8);
  ASSERT_TRUE(translated.exportAll(u"rtl.html", ExportFormat::HtmlVertical));
  ASSERT_TRUE(translated.exportAll(u"rtl.xml", ExportFormat::Xml));
  localisation().reset();
  const std::string rtl = files_->written[u"rtl.html"];
  // The charset adds a meta element and rtl wraps the page in a right-to-left table. Strings 8 and
  // 6 replace the title and the credit text.
  EXPECT_NE(rtl.find("<html><head><meta http-equiv='content-type' content='text/html;charset=windows-1255'>"
                     "<title>Liste</title></head>\r\n<body>\r\n<table dir=\"rtl\"><tr><td>\r\n <h3>Liste</h3>\r\n"
                     "<br><h4>Erstellt mit <a"),
            std::string::npos);
  // The right-to-left frame closes with a single line break before </body>, unlike the plain page.
  EXPECT_EQ(rtl.substr(rtl.size() - 24), "</table>\r\n</body></html>");
  EXPECT_NE(files_->written[u"rtl.xml"].find("<user_actions_and_events_list>"), std::string::npos);  // built-in name
}

// A zone a whole number of hours east of UTC; dates written as "day hour".
class FixedZone final : public platform::TimeService {
 public:
  // Offsets come in whole hours: FixedZone(2) adds 2 × kHour to a UTC time.
  explicit FixedZone(int hours) : offset_(static_cast<FileTime>(hours) * kHour) {}
  bool utcToLocal(const SystemTime&, SystemTime&) override { return false; }  // the offset applies
  bool localToUtc(const SystemTime&, SystemTime&) override { return false; }
  FileTime utcToLocalNowOffset(FileTime utc) override { return utc + offset_; }
  FileTime localToUtcNowOffset(FileTime local) override { return local - offset_; }
  // Together with formatTime, a day 5 at 14 o'clock reads "5 14h" in the cells.
  std::u16string formatShortDate(const SystemTime& t) override { return fromAscii(std::to_string(t.day)); }
  std::u16string formatTime(const SystemTime& t) override { return fromAscii(std::to_string(t.hour) + "h"); }

 private:
  FileTime offset_;
};

// Two installations read in turn: each row names its host and profile, and its local time is
// its own installation's, not that of the one read last.
TEST_F(ActionList, PassesNameTheirRowsAndKeepTheirHostsZones) {
  const FileTime when = kNow - 5 * kHour;
  ::korvane::testing::TempFolder east, far;
  // Each folder gets the same two registry hives: a machine uninstall key App and a user one Mine,
  // written an hour apart.
  for (auto* folder : {&east, &far}) {
    ::korvane::testing::HiveWriter software, user;
    software.root().key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\App").lastWritten(when)
        .string(u"DisplayName", u"App");
    user.root().key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mine").lastWritten(when + kHour)
        .string(u"DisplayName", u"Mine");
    folder->write("Windows/System32/config/SOFTWARE", software.build());
    folder->write("Users/ann/NTUSER.DAT", user.build());
  }
  // Each pass's entry opens the folder as a disk image for the given profile. It installs that
  // image's services with a FixedZone of that many hours, and answers false when the image cannot
  // be opened.
  const auto entering = [](std::filesystem::path root, std::u16string user, int hours) {
    return [root, user, hours] {
      std::string error;
      auto image = platform::image::ImageRoot::open(root, user, error);
      if (!image) return false;
      auto services = platform::image::makeImagePlatform(image, u"/opt/korvane/korvane");
      services.time = std::make_shared<FixedZone>(hours);
      platform::install(std::move(services));
      return true;
    };
  };
  using Scope = CollectScope;
  CollectionPlan plan;
  plan.userColumn = plan.hostColumn = true;
  plan.passes = {
      {u"EAST", u"", Scope::Machine, entering(east.path(), u"", 2)},
      {u"EAST", u"ann", Scope::User, entering(east.path(), u"ann", 2)},
      {u"FAR", u"", Scope::Everything, entering(far.path(), u"", 9)},
      {u"GONE", u"", Scope::Everything, entering(east.path() / "missing", u"", 0)},  // skipped
  };
  list_->setCollectionPlan(plan);
  // Turning on the user and host columns adds them as columns 6 and 7, after the six standard
  // ones.
  ASSERT_EQ(list_->columnCount(), 8);
  EXPECT_EQ(list_->columns()[6].title, u"User");
  EXPECT_EQ(list_->columns()[7].title, u"Host");
  list_->loadRows();
  // The GONE pass adds nothing. Two rows come from EAST's machine and user passes and two from
  // FAR's pass over everything.
  ASSERT_EQ(list_->rowCount(), 4);
  // The expected cell is the time shifted by the pass's own zone, in FixedZone's day-and-hour
  // form, so EAST rows are 2 hours on and FAR rows 9.
  const auto local = [](FileTime time, int hours) {
    const SystemTime t = fileTimeToCalendar(time + static_cast<FileTime>(hours) * kHour);
    return fromAscii(std::to_string(t.day) + " " + std::to_string(t.hour) + "h");
  };
  struct Expected {
    std::u16string info, user, host, time;
  };
  const Expected expected[] = {
      {u"App", u"", u"EAST", local(when, 2)},
      {u"Mine", u"ann", u"EAST", local(when + kHour, 2)},
      {u"App", u"", u"FAR", local(when, 9)},
      {u"Mine", u"", u"FAR", local(when + kHour, 9)},  // a pass over everything names no profile
  };
  for (std::size_t r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(cell(r, 4), expected[r].info);
    EXPECT_EQ(cell(r, 6), expected[r].user);
    EXPECT_EQ(cell(r, 7), expected[r].host);
    EXPECT_EQ(cell(r, 0), expected[r].time);
  }
  // Without a plan's columns the six stay as they are.
  list_->setCollectionPlan({});
  EXPECT_EQ(list_->columnCount(), 6);
}

}  // namespace
}  // namespace korvane::actions
