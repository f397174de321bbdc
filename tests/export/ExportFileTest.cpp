// One export as a file over a plain table that answers by row number: no list, no control.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportFile.h"
#include "platform/Platform.h"

namespace korvane::exporting {
namespace {

// Files kept in memory; standard output is the file "".
class Files : public platform::FileSystem {
 public:
  // Each File appends every write to a string held in the Files map and never reports failure.
  // std::map does not move its values, so this reference stays valid while other files are added.
  struct File : platform::OutputFile {
    explicit File(std::string& bytes) : bytes(bytes) {}
    bool write(const void* data, std::size_t count) override {
      bytes.append(static_cast<const char*>(data), count);
      return true;
    }
    std::string& bytes;
  };
  // Searching, attributes, reading and deletion all report nothing found or failure. Only creating
  // files and standard output work here.
  std::unique_ptr<platform::FileSearch> findFirst(std::u16string_view, platform::FindRecord&) override { return nullptr; }
  bool attributes(std::u16string_view, std::uint32_t&) override { return false; }
  std::unique_ptr<platform::ReadableFile> openForReading(std::u16string_view) override { return nullptr; }
  // An existing path reuses its map entry instead of emptying it, so a second export to the same
  // name appends to the earlier bytes. The case loop clears files for that reason.
  std::unique_ptr<platform::OutputFile> createForWriting(std::u16string_view path, std::uint32_t&) override {
    ++opened;
    return std::make_unique<File>(files[std::u16string(path)]);
  }
  // Standard output is stored under the empty key, and opening it also counts in opened.
  std::unique_ptr<platform::OutputFile> standardOutput() override {
    ++opened;
    return std::make_unique<File>(files[u""]);
  }
  bool deleteFile(std::u16string_view) override { return false; }

  std::map<std::u16string, std::string> files;
  // Counts every createForWriting and standardOutput call, so a test can prove that nothing was
  // opened.
  int opened = 0;
};

// Two columns, shown in reverse order; row n holds "a<n>" and "b<n>". Timeline fields on request.
class Table : public ExportTable {
 public:
  // Every column other than 0 is titled "B".
  std::u16string_view columnTitle(int column) const override { return column == 0 ? u"A" : u"B"; }
  const std::vector<ExportColumnInfo>& exportColumns() const override { return columns_; }
  std::span<const int> visibleColumns() const override { return visible_; }
  std::u16string_view getText(std::size_t row, int column, std::u16string& scratch) const override {
    // The digit is u'0' plus the row, so only rows 0 to 9 give one digit. Row 3 of column 1 gives
    // "b3".
    scratch = (column == 0 ? u"a" : u"b") + std::u16string(1, static_cast<char16_t>(u'0' + row));
    return scratch;
  }
  std::u16string xmlRootName() const override { return u"Rows"; }
  Color htmlHeaderBackground() const override { return kNoColor; }
  Color htmlHeaderTextColor() const override { return kNoColor; }
  // Every cell gets a white background, which the HTML case shows as bgcolor=#FFFFFF.
  void cellStyle(ExportFormat, int, std::size_t, CellStyle& style) const override { style.background = 0xFFFFFF; }
  void postProcessCell(std::u16string&, std::size_t, int) const override {}
  std::vector<TimelineField> timelineFields() const override {
    // Fields exist only while timeline is set; without them the timeline formats cannot be
    // exported.
    return timeline ? std::vector<TimelineField>{{u"message", false}} : std::vector<TimelineField>{};
  }
  void timelineValues(std::size_t row, std::vector<std::u16string>& values) const override {
    std::u16string scratch;
    // The only timeline value is column 0's text, so row 0 yields "a0".
    values = {std::u16string(getText(row, 0, scratch))};
  }
  // These markers frame the HTML rows in the expected bytes; a failed writeAscii makes the export
  // fail.
  bool writeHtmlHead(ExportOutput& out, ExportFormat) const override { return out.writeAscii("<head>"); }
  bool writeHtmlFoot(ExportOutput& out, ExportFormat) const override { return out.writeAscii("<foot>"); }

  bool timeline = false;

 private:
  std::vector<ExportColumnInfo> columns_{{false, 4, u"A"}, {false, 4, u"B"}};
  // Column 1 is listed first, so every format puts B before A.
  std::vector<int> visible_{1, 0};
};

class ExportFile : public ::testing::Test {
 protected:
  // Installs the in-memory file system for the fixture's lifetime. files_ is shared so the test
  // can still read what the export wrote.
  ExportFile() : files_(std::make_shared<Files>()) {
    platform::Platform installed;
    installed.files = files_;
    scope_ = std::make_unique<platform::ScopedPlatform>(installed);
  }
  std::shared_ptr<Files> files_;
  std::unique_ptr<platform::ScopedPlatform> scope_;
  Table table_;
};

TEST_F(ExportFile, TheIncludedRowsInOrderFramedByTheFormat) {
  // Four rows pass through a filter that keeps odd rows, so only rows 1 and 3 are written.
  const ExportRows oddRows{4, [](std::size_t row) { return row % 2 == 1; }};
  // UTF-8 with no byte-order mark and a title line, going by the settings used at the end of this
  // test. Of the expected outputs, only comma-delimited begins with the titles.
  const ExportSettings utf8{SaveEncoding::Utf8, false, true};
  struct Case {
    ExportFormat format;
    std::string bytes;
  };
  // XML lowers the root "Rows" and the titles to tag names such as <rows> and <b>. HTML prints
  // each row as a <tr> between the head and foot markers.
  const Case cases[] = {
      {ExportFormat::CommaDelimited, "B,A\r\nb1,a1\r\nb3,a3\r\n"},
      {ExportFormat::Tabular, "b1   a1   \r\nb3   a3   \r\n"},
      {ExportFormat::Xml, "<?xml version=\"1.0\" ?>\r\n<rows>\r\n<item>\r\n<b>b1</b>\r\n<a>a1</a>\r\n</item>\r\n"
                          "<item>\r\n<b>b3</b>\r\n<a>a3</a>\r\n</item>\r\n</rows>\r\n"},
      {ExportFormat::HtmlHorizontal, "<head><tr><td bgcolor=#FFFFFF>b1<td bgcolor=#FFFFFF>a1\r\n"
                                     "<tr><td bgcolor=#FFFFFF>b3<td bgcolor=#FFFFFF>a3\r\n<foot>"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeExport(table_, oddRows, u"out", c.format, utf8)) << static_cast<int>(c.format);
    EXPECT_EQ(files_->files[u"out"], c.bytes) << static_cast<int>(c.format);
    // Cleared because a second export to "out" would append to the previous case's bytes.
    files_->files.clear();
  }
  // Every row without a filter, to standard output, with a byte-order mark and no title line.
  ASSERT_TRUE(writeExport(table_, ExportRows{2, {}}, u"", ExportFormat::CommaDelimited,
                          ExportSettings{SaveEncoding::Utf8, true, false}));
  // EF BB BF is the UTF-8 byte-order mark. An empty filter keeps both rows.
  EXPECT_EQ(files_->files[u""], "\xEF\xBB\xBF" "b0,a0\r\nb1,a1\r\n");
}

TEST_F(ExportFile, AFormatTheTableCannotWriteOpensNothing) {
  const ExportSettings settings;
  // The two timeline formats are refused only because timeline is still false, so timelineFields
  // is empty.
  for (int format : {0, 10, static_cast<int>(ExportFormat::JsonLines), static_cast<int>(ExportFormat::TimelineCsv)}) {
    EXPECT_FALSE(canExport(table_, static_cast<ExportFormat>(format))) << format;
    EXPECT_EQ(writeExport(table_, ExportRows{1, {}}, u"out", static_cast<ExportFormat>(format), settings).failure,
              ExportResult::Failure::BadFormat);
  }
  // Shows that the format is checked before any file is created.
  EXPECT_EQ(files_->opened, 0);
  // With fields, a timeline is UTF-8 without a byte-order mark, whatever the settings say.
  table_.timeline = true;
  // UTF-16 and a byte-order mark are requested here, yet the expected output is plain UTF-8.
  ASSERT_TRUE(writeExport(table_, ExportRows{1, {}}, u"t", ExportFormat::JsonLines,
                          ExportSettings{SaveEncoding::Utf16, true, true}));
  // One JSON object per row, keyed by field name and ended by "\n" rather than "\r\n".
  EXPECT_EQ(files_->files[u"t"], "{\"message\":\"a0\"}\n");
}

}  // namespace
}  // namespace korvane::exporting
