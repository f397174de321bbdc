// The quick filter over the action list: token splitting, the five find modes, both column
// modes and both show/hide modes on a small known row set, and the filter taking part in a
// load only while it is switched on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Fakes.h"
#include "actions/ActionListView.h"
#include "base/StringOps.h"
#include "platform/image/ImagePlatform.h"
#include "platform/image/ImageRegistry.h"
#include "platform/image/ImageRoot.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/HiveWriter.h"

namespace korvane::actions {
namespace {

using namespace testing;

constexpr FileTime kFifthSeptember = 132753168000000000ULL;  // 2021-09-05 12:00:00
constexpr FileTime kDay = 864000000000ULL;

// The columns of a list view control: widths (0 hides) and display order.
class ColumnControl final : public listview::ListControl {
 public:
  int itemCount() const override { return items; }
  void setItemCount(int count) override { items = count; }
  int selectedCount() const override { return 0; }
  bool isItemSelected(int) const override { return false; }
  void setItemState(int, std::uint32_t, std::uint32_t) override {}
  void ensureVisible(int) override {}
  void redrawItems(int, int) override {}
  void setRedraw(bool) override {}
  void focus() override {}
  bool readColumn(int column, int& width, int& position) const override {
    if (column < 0 || column >= 6) return false;
    width = widths[static_cast<std::size_t>(column)];
    position = column;
    return true;
  }
  void writeColumn(int, int, int, bool) override {}
  void autoSizeColumn(int) override {}
  void setHeaderImage(int, int) override {}

  int items = 0;
  std::vector<int> widths = std::vector<int>(6, 100);
};

std::vector<std::u16string> tokens(std::u16string_view text, std::int32_t mode) { return quickFilterTokens(text, mode); }

TEST(QuickFilterTokens, SplitAtTheModesDelimiter) {
  struct Case {
    std::int32_t mode;
    std::u16string text;
    std::vector<std::u16string> expected;
  } cases[] = {
      {2, u"report editor", {u"report", u"editor"}},
      {4, u"report editor", {u"report", u"editor"}},
      {2, u" report", {u"", u"report"}},            // a leading delimiter: an empty token
      {2, u"report  editor", {u"report", u"", u"editor"}},
      {2, u"report ", {u"report"}},                 // a trailing one: none
      {2, u" ", {u""}},
      {3, u"chess, text editor ,x", {u"chess", u"text editor", u"x"}},  // trimmed; spaces inside stay
      {5, u",chess", {u"", u"chess"}},
      {3, u"chess,,x", {u"chess", u"", u"x"}},
      {3, u"chess,", {u"chess"}},
      {3, u"a \"b,c\"", {u"a \"b", u"c\""}},         // quotes mean nothing here
      {2, u"", {}},
      {1, u"report editor", {}},                    // mode 1 searches the whole text
      {0, u"report editor", {}},
      {6, u"report editor", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text, c.mode), c.expected) << narrow(c.text) << " mode " << c.mode;

  const auto longToken = tokens(std::u16string(3000, u'a') + u" b", 2);
  ASSERT_EQ(longToken.size(), 2u);
  EXPECT_EQ(longToken[0], std::u16string(1022, u'a'));
  EXPECT_EQ(longToken[1], u"b");
}

// Five rows, cells by column (time, description, file name, path, more information, extension):
//   0  2021-09-05 12:00:00  Open file or folder      report.docx  C:\Docs\report.docx
//   1  2021-09-06 12:00:00  Software Installation    editor.exe   C:\Editor\editor.exe   Text Editor
//   2  2021-09-06 12:00:00  Run .EXE file            chess.exe    D:\Games\chess.exe
//   3  2021-09-06 12:00:00  View Folder in Explorer  Docs         C:\Docs
//   4  2021-09-06 12:00:00  Blue Screen              1.dmp        C:\Windows\Minidump\1.dmp  IRQL_NOT_LESS_OR_EQUAL
class QuickFilter : public ::testing::Test {
 protected:
  QuickFilter() {
    platform::Platform p;
    p.volumes = std::make_shared<FakeVolumes>();  // no fixed drive: no version strings
    p.versionResources = std::make_shared<FakeVersionResources>();
    p.files = std::make_shared<MemoryFiles>();
    p.clock = std::make_shared<FixedClock>(kFifthSeptember + 10 * kDay);
    scope_ = std::make_unique<platform::ScopedPlatform>(std::move(p));
    list_ = std::make_unique<ActionListView>(settings_, &control_);
    list_->initialize(&control_);
    add(ActionType::OpenFileOrFolder, u"C:\\Docs\\report.docx", kFifthSeptember);
    add(ActionType::SoftwareInstallation, u"C:\\Editor\\editor.exe", kFifthSeptember + kDay, u"Text Editor");
    add(ActionType::RunExecutable, u"D:\\Games\\chess.exe", kFifthSeptember + kDay);
    add(ActionType::ViewFolderInExplorer, u"C:\\Docs", kFifthSeptember + kDay);
    add(ActionType::BlueScreen, u"C:\\Windows\\Minidump\\1.dmp", kFifthSeptember + kDay, u"IRQL_NOT_LESS_OR_EQUAL");
  }

  void add(ActionType type, std::u16string path, FileTime time, std::u16string moreInfo = {}) {
    ActionItem item;
    item.type = type;
    item.setPath(path);
    item.setMoreInfo(moreInfo);
    item.time = time;
    list_->addItem(item);
  }

  // The rows (in block order) that the filter leaves shown.
  std::vector<int> shownRows() const {
    std::vector<int> shown;
    for (int i = 0; i < list_->rowCount(); ++i)
      if (!list_->row(static_cast<std::size_t>(i)).hiddenByFilter()) shown.push_back(i);
    return shown;
  }
  std::vector<int> filter(std::int32_t findMode, std::u16string text, std::int32_t showHide = 1,
                          std::int32_t columnsMode = 1) {
    config::QuickFilterSettings settings;
    settings.text = std::move(text);
    settings.findMode = findMode;
    settings.showHide = showHide;
    settings.columnsMode = columnsMode;
    list_->filterRows(settings);
    return shownRows();
  }

  config::Settings settings_;
  ColumnControl control_;
  std::unique_ptr<platform::ScopedPlatform> scope_;
  std::unique_ptr<ActionListView> list_;
};

const std::vector<int> kAll = {0, 1, 2, 3, 4};

TEST_F(QuickFilter, FindModes) {
  struct Case {
    std::int32_t mode;
    std::u16string text;
    std::vector<int> shown;
  } cases[] = {
      // Mode 1: the whole text, in any cell, ASCII case ignored.
      {1, u"docs", {0, 3}},
      {1, u"DOCX", {0}},            // file name, path and extension of row 0
      {1, u"2021-09-05", {0}},      // the time column takes part
      {1, u"text editor", {1}},     // more information
      {1, u"report editor", {}},    // not split
      {1, u" report", {}},
      // Modes 2 and 3: any token in any cell.
      {2, u"report editor", {0, 1}},
      {2, u"report editor ", {0, 1}},
      {2, u" report", kAll},          // leading space: an empty token matches every row
      {2, u"report  editor", kAll},   // doubled space: likewise
      {3, u"chess,editor", {1, 2}},
      {3, u"chess, text editor", {1, 2}},
      {3, u",chess", kAll},
      {3, u"chess,,editor", kAll},
      {3, u"report editor", {}},      // one token with its space
      // Modes 4 and 5: every token, each in some cell of the row.
      {4, u"open report", {0}},       // description and file name
      {4, u"open chess", {}},         // row 2 lacks "open"
      {4, u"docs  report", {0}},      // the empty token changes nothing
      {4, u"c:\\ exe", {1}},          // "exe" of row 2 stands only with D:
      {5, u"software,text editor", {1}},
      {5, u"software, chess", {}},
      {5, u"irql_not, 1.DMP, blue", {4}},
      // Any other mode is mode 1.
      {0, u"report editor", {}},
      {9, u"report", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(filter(c.mode, c.text), c.shown) << "mode " << c.mode << " " << narrow(c.text);
}

TEST_F(QuickFilter, HideModeShowsExactlyTheOtherRows) {
  struct Case {
    std::int32_t mode;
    std::u16string text;
    std::vector<int> matching, others;
  } cases[] = {
      {1, u"docs", {0, 3}, {1, 2, 4}},
      {2, u"report editor", {0, 1}, {2, 3, 4}},
      {5, u"software,text editor", {1}, {0, 2, 3, 4}},
      {2, u" report", kAll, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter(c.mode, c.text, 1), c.matching) << narrow(c.text);
    EXPECT_EQ(filter(c.mode, c.text, 2), c.others) << narrow(c.text);
    EXPECT_EQ(filter(c.mode, c.text, 7), c.matching) << narrow(c.text);  // any other value: show
  }
}

TEST_F(QuickFilter, AnEmptyTextShowsEveryRowWhateverTheOptions) {
  filter(1, u"docs", 1);
  ASSERT_NE(shownRows(), kAll);
  for (std::int32_t showHide : {1, 2})
    for (std::int32_t mode : {1, 2, 3, 4, 5}) EXPECT_EQ(filter(mode, u"", showHide), kAll) << mode << " " << showHide;
}

TEST_F(QuickFilter, OnlyVisibleColumnsAreSearchedInColumnsMode2) {
  control_.widths[4] = 0;  // "More Information" hidden
  EXPECT_EQ(filter(1, u"text editor", 1, 1), std::vector<int>{1});
  EXPECT_EQ(filter(1, u"text editor", 1, 2), std::vector<int>{});
  EXPECT_EQ(filter(1, u"text editor", 2, 2), kAll);
  EXPECT_EQ(filter(4, u"software text", 1, 2), std::vector<int>{});
  EXPECT_EQ(filter(1, u"editor", 1, 2), std::vector<int>{1});  // still in its file name and path

  control_.widths[4] = 100;  // shown again: found again on the next application
  EXPECT_EQ(filter(1, u"text editor", 1, 2), std::vector<int>{1});

  control_.widths.assign(6, 0);  // nothing shown: nothing matches
  EXPECT_EQ(filter(2, u" x", 1, 2), std::vector<int>{});
}

TEST_F(QuickFilter, MarksCountOnlyWhileTheFilterIsOn) {
  filter(1, u"docs");
  settings_.useQuickFilter = 0;
  list_->updateView();
  EXPECT_EQ(list_->itemCount(), 5);
  settings_.useQuickFilter = 1;
  list_->updateView();
  ASSERT_EQ(list_->itemCount(), 2);
  // The shown rows are the first items.
  std::u16string scratch;
  for (int item = 0; item < 2; ++item)
    EXPECT_NE(findTextNoCase(list_->getText(list_->rowOfItem(item), 3, scratch), u"docs"), -1) << item;
}

// A load over an offline tree with two installed programs.
class QuickFilterLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ::korvane::testing::HiveWriter software;
    software.root()
        .key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Editor")
        .lastWritten(0x01D5000000000000)
        .string(u"DisplayName", u"Text Editor");
    software.root()
        .key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Chess")
        .lastWritten(0x01D5000000000000)
        .string(u"DisplayName", u"Chess Titans");
    folder_.write("Windows/System32/config/SOFTWARE", software.build());
    ::korvane::testing::HiveWriter user;
    user.root().key(u"Software");
    folder_.write("Users/alice/NTUSER.DAT", user.build());

    std::string error;
    auto root = platform::image::ImageRoot::open(folder_.path(), u"", error);
    ASSERT_TRUE(root) << error;
    auto services = platform::image::makeImagePlatform(root, u"/opt/korvane/korvane");
    services.registry = std::make_shared<platform::image::ImageRegistry>(root);
    services.classicEventLog = std::make_shared<RecordingClassicLog>();
    services.xmlEventLog = std::make_shared<RecordingXmlLog>();
    scope_ = std::make_unique<platform::ScopedPlatform>(std::move(services));
  }

  int loadAndCount(ActionListView& list) {
    list.clearRows();
    list.loadRows();
    list.updateView();
    return list.itemCount();
  }

  ::korvane::testing::TempFolder folder_;
  std::unique_ptr<platform::ScopedPlatform> scope_;
};

TEST_F(QuickFilterLoad, ALoadAppliesTheStoredFilterOnlyWhileItIsOn) {
  config::Settings settings;
  settings.quickFilter.text = u"chess";
  ActionListView list(settings);
  list.initialize(nullptr);

  EXPECT_EQ(loadAndCount(list), 2);
  for (int i = 0; i < list.rowCount(); ++i) EXPECT_FALSE(list.row(static_cast<std::size_t>(i)).hiddenByFilter());

  settings.useQuickFilter = 1;
  ASSERT_EQ(loadAndCount(list), 1);
  std::u16string scratch;
  EXPECT_EQ(list.getText(list.rowOfItem(0), 4, scratch), u"Chess Titans");

  settings.quickFilter.showHide = 2;
  ASSERT_EQ(loadAndCount(list), 1);
  EXPECT_EQ(list.getText(list.rowOfItem(0), 4, scratch), u"Text Editor");
}

}  // namespace
}  // namespace korvane::actions
