// The export writers: exact bytes of every format over two small rows, the encodings and
// byte-order marks, the interactive export's item order and selection, failures, standard
// output, and outputs read back by xmllint and Python's csv module.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/Text.h"
#include "export/AnsiCodePage.h"
#include "listview/TestList.h"
#include "testlib/TestFiles.h"

namespace korvane::listview::testing {
namespace {

using namespace korvane::exporting;

// The test list with the HTML page frame a list writes around its rows.
class PageList : public TestList {
 public:
  // ReportTable is initialised here even though it is not a direct base. The language allows that
  // only for a virtual base, so Timeline and Styled below repeat the same initialiser.
  PageList() : ReportTable(testRows()) {}
  // Only the horizontal layout opens its single table in the header. In the vertical layout each
  // row writes its own table, so the header ends after the page head. The return value reflects
  // any earlier failed write, not just the last one.
  bool writeHtmlHeader(ExportOutput& out, ExportFormat format) const override {
    out.writeText(u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n");
    writeHtmlPageHead(out, title(), u"", u"");
    if (format == ExportFormat::HtmlHorizontal) writeHtmlTableHead(out);
    return !out.failed();
  }
  // Closes the horizontal table before the body. Unlike the header, it returns only the outcome of
  // its last write.
  bool writeHtmlFooter(ExportOutput& out, ExportFormat format) const override {
    if (format == ExportFormat::HtmlHorizontal) out.writeText(u"</table>\r\n");
    return out.writeText(u"\r\n</body></html>");
  }
};

// UTF-8 byte-order mark. exportAll() leaves SaveEncoding::Utf8 as its default, so every
// expectation in EveryFormatOverTheVisibleColumns starts with these three bytes.
const std::string kBom8 = "\xEF\xBB\xBF";
// UTF-16 little-endian byte-order mark. EncodingsAndByteOrderMarks expects it before every UTF-16
// body, including those chosen by SaveEncoding::Default.
const std::string kBom16 = "\xFF\xFE";

class ExportTest : public ::testing::Test {
 protected:
  // Turning off noWrap for column 5 is why "File Extension" cells are written as "<td
  // bgcolor=#FFFFFF>" without nowrap in the expected HTML.
  void SetUp() override {
    list.table[5].noWrap = false;
    list.initialize(nullptr);
    // "Full Path" and "More Information" are hidden.
    list.layout()[3].width = 0;
    // With Full Path and More Information at width 0, no format writes "C:\\Tools\\app.exe",
    // "C:\\x" or "hidden".
    list.layout()[4].width = 0;
    // The first row has a 27-character time, which Tabular cuts to 20 characters.
    list.add({u"2024-01-02 10:00:00.1234567", u"Run .EXE file", u"app.exe", u"C:\\Tools\\app.exe", u"hidden", u"exe"});
    // The second row covers escaping: an empty time (written as "&nbsp;" in HTML), quotes, a
    // comma, "<", ">" and "&", an embedded "\n", and an extension with a leading space.
    list.add({u"", u"Say \"hi\", <b> & co", u"line1\nline2", u"C:\\x", u"", u" txt"});
  }

  // The bytes of a full export to "out".
  std::string exportAll(ExportFormat format, SaveEncoding encoding = SaveEncoding::Utf8) {
    // The encoding stays set on the list after this call, so later direct list.exportAll calls
    // reuse it.
    list.setSaveEncoding(encoding);
    EXPECT_TRUE(list.exportAll(u"out", format));
    // A failed export is still only an EXPECT, so the test goes on to compare whatever bytes the
    // memory platform holds for "out".
    return platform.bytes(u"out");
  }

  // The list writes into this in-memory platform. It is declared before list, so it is constructed
  // before the list and destroyed after it.
  MemoryPlatform platform;
  PageList list;
};

// Cuts or space-pads text to exactly width characters, mirroring Tabular's fixed columns. For
// example, pad("exe", 50) is "exe" plus 47 spaces, and pad("", 20) is 20 spaces.
std::string pad(const std::string& text, std::size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  return field;
}

TEST_F(ExportTest, EveryFormatOverTheVisibleColumns) {
  // Text format frames each record with a line of 50 "=" characters, and an empty line follows the
  // closing frame.
  const std::string separator = std::string(50, '=') + "\r\n";
  const std::string pageHead =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
      "<html><head><title>User Actions and Events List</title></head>\r\n<body>\r\n"
      " <h3>User Actions and Events List</h3>\r\n";
  // Prefix of an ordinary data cell. Column 5 lacks nowrap because SetUp cleared its noWrap.
  const std::string td = "<td bgcolor=#FFFFFF nowrap>";
  // Prefix of a title cell in HtmlVertical, where each field is its own table row.
  const std::string header = "<tr><td bgcolor=\"E0E0E0\" nowrap><b>";

  struct Case {
    ExportFormat format;
    std::string expected;
  };
  // Text pads titles to 18 characters before ": ", and Tabular uses 20 then 50 characters each
  // with a trailing space. CSV quotes only fields holding a quote, comma or newline, doubling
  // inner quotes, so " txt" stays bare. HTML escapes entities and turns "\n" into "<br>". XML
  // escapes entities but keeps "\n" raw, and takes element names from the titles in lower case
  // with underscores.
  const Case cases[] = {
      {ExportFormat::Text,
       separator +
           "Action Time       : 2024-01-02 10:00:00.1234567\r\n"
           "Description       : Run .EXE file\r\n"
           "Filename          : app.exe\r\n"
           "File Extension    : exe\r\n" +
           separator + "\r\n" + separator +
           "Action Time       : \r\n"
           "Description       : Say \"hi\", <b> & co\r\n"
           "Filename          : line1\nline2\r\n"
           "File Extension    :  txt\r\n" +
           separator + "\r\n"},
      {ExportFormat::TabDelimited,
       "Action Time\tDescription\tFilename\tFile Extension\t\r\n"
       "2024-01-02 10:00:00.1234567\tRun .EXE file\tapp.exe\texe\t\r\n"
       "\tSay \"hi\", <b> & co\tline1\nline2\t txt\t\r\n"},
      {ExportFormat::Tabular,
       "2024-01-02 10:00:00. " + pad("Run .EXE file", 50) + " " + pad("app.exe", 50) + " " + pad("exe", 50) +
           " \r\n" + pad("", 20) + " " + pad("Say \"hi\", <b> & co", 50) + " " + pad("line1\nline2", 50) + " " +
           pad(" txt", 50) + " \r\n"},
      {ExportFormat::CommaDelimited,
       "Action Time,Description,Filename,File Extension\r\n"
       "2024-01-02 10:00:00.1234567,Run .EXE file,app.exe,exe\r\n"
       ",\"Say \"\"hi\"\", <b> & co\",\"line1\nline2\", txt\r\n"},
      {ExportFormat::HtmlHorizontal,
       pageHead +
           "<table border=\"1\" cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">\r\n"
           "<th>Action Time\r\n<th>Description\r\n<th>Filename\r\n<th>File Extension\r\n"
           "<tr>" + td + "2024-01-02 10:00:00.1234567" + td + "Run .EXE file" + td +
           "app.exe<td bgcolor=#FFFFFF>exe\r\n"
           "<tr>" + td + "&nbsp;" + td + "Say &quot;hi&quot;, &lt;b&gt; &amp; co" + td +
           "line1<br>line2<td bgcolor=#FFFFFF> txt&nbsp;\r\n"
           "</table>\r\n\r\n</body></html>"},
      {ExportFormat::HtmlVertical,
       pageHead +
           "<table border=\"1\" cellpadding=\"5\">\r\n" +
           header + "Action Time</b>" + td + "2024-01-02 10:00:00.1234567\r\n" +
           header + "Description</b>" + td + "Run .EXE file\r\n" +
           header + "Filename</b>" + td + "app.exe\r\n" +
           header + "File Extension</b><td bgcolor=#FFFFFF>exe\r\n"
           "</table><p>\r\n"
           "<table border=\"1\" cellpadding=\"5\">\r\n" +
           header + "Action Time</b>" + td + "&nbsp;\r\n" +
           header + "Description</b>" + td + "Say &quot;hi&quot;, &lt;b&gt; &amp; co\r\n" +
           header + "Filename</b>" + td + "line1<br>line2\r\n" +
           header + "File Extension</b><td bgcolor=#FFFFFF> txt&nbsp;\r\n"
           "</table><p>\r\n"
           "\r\n</body></html>"},
      {ExportFormat::Xml,
       "<?xml version=\"1.0\" ?>\r\n<user_actions_and_events_list>\r\n"
       "<item>\r\n<action_time>2024-01-02 10:00:00.1234567</action_time>\r\n"
       "<description>Run .EXE file</description>\r\n<filename>app.exe</filename>\r\n"
       "<file_extension>exe</file_extension>\r\n</item>\r\n"
       "<item>\r\n<action_time></action_time>\r\n"
       "<description>Say &quot;hi&quot;, &lt;b&gt; &amp; co</description>\r\n<filename>line1\nline2</filename>\r\n"
       "<file_extension> txt</file_extension>\r\n</item>\r\n"
       "</user_actions_and_events_list>\r\n"},
  };
  for (const Case& c : cases) {
    // The trace shows the format's numeric value, so a failing case can be told apart.
    SCOPED_TRACE(static_cast<int>(c.format));
    EXPECT_EQ(exportAll(c.format), kBom8 + c.expected);
  }
}

TEST_F(ExportTest, EncodingsAndByteOrderMarks) {
  // This third row fills only two cells, so the remaining columns stay empty.
  list.add({u"\u00E9 \u20AC \u0142", u"x"});  // é and € are in Windows-1252, ł is not
  struct Case {
    SaveEncoding saving;
    ExportFormat format;
    std::string bom;
    TextEncoding body;
  };
  // As the table shows, Default picks ANSI for comma-delimited output and UTF-16 with a mark for
  // Text, TabDelimited and HtmlVertical. Ansi never writes a mark, and Utf8 always does.
  const Case cases[] = {
      {SaveEncoding::Default, ExportFormat::CommaDelimited, "", TextEncoding::Ansi},
      {SaveEncoding::Default, ExportFormat::Text, kBom16, TextEncoding::Utf16},
      {SaveEncoding::Default, ExportFormat::TabDelimited, kBom16, TextEncoding::Utf16},
      {SaveEncoding::Default, ExportFormat::HtmlVertical, kBom16, TextEncoding::Utf16},
      {SaveEncoding::Ansi, ExportFormat::Tabular, "", TextEncoding::Ansi},
      {SaveEncoding::Ansi, ExportFormat::HtmlHorizontal, "", TextEncoding::Ansi},
      {SaveEncoding::Utf16, ExportFormat::CommaDelimited, kBom16, TextEncoding::Utf16},
      {SaveEncoding::Utf8, ExportFormat::CommaDelimited, kBom8, TextEncoding::Utf8},
      {SaveEncoding::Utf8, ExportFormat::Text, kBom8, TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.saving)) + "/" + std::to_string(static_cast<int>(c.format)));
    // The reference text is the UTF-8 export of the same format with its three-byte mark removed.
    // Each case then re-encodes it the way its body should be encoded.
    const std::u16string text = fromUtf8(exportAll(c.format, SaveEncoding::Utf8).substr(3));
    const std::string bytes = exportAll(c.format, c.saving);
    // outputEncoding() reports the body encoding the last export actually used, separately from
    // the option set.
    EXPECT_EQ(list.outputEncoding(), c.body);
    std::string body;
    switch (c.body) {
      case TextEncoding::Ansi: body = toAnsiCodePage(text); break;
      case TextEncoding::Utf16: body = utf16le(text); break;
      case TextEncoding::Utf8: body = utf8(text); break;
    }
    EXPECT_EQ(bytes, c.bom + body);
  }
  // Windows writes its code page (a character outside it may become a similar letter, its
  // best-fit mapping). Linux has none: "ANSI" is UTF-8, so nothing is lost, unless a Windows
  // code page is chosen, where a character outside it becomes "?".
  const std::string ansi = exportAll(ExportFormat::CommaDelimited, SaveEncoding::Ansi);
#ifdef _WIN32
  // In Windows-1252, é and € are the single bytes E9 and 80. The byte after them is left unchecked
  // because best-fit mapping may replace ł.
  EXPECT_NE(ansi.find("\xE9 \x80 "), std::string::npos);
#else
  // Without a Windows code page, ANSI output is UTF-8, so all three characters keep their
  // multi-byte forms before the ",x" field.
  EXPECT_NE(ansi.find("\xC3\xA9 \xE2\x82\xAC \xC5\x82,x"), std::string::npos);
  // Choosing code page 1252 makes ł unrepresentable, so it comes out as "?".
  ASSERT_TRUE(setAnsiEncoding(windowsCodePageEncoding(1252)));
  EXPECT_NE(exportAll(ExportFormat::CommaDelimited, SaveEncoding::Ansi).find("\xE9 \x80 ?,x"), std::string::npos);
  // The expectation shows ł written as byte B3 once code page 1250 is chosen.
  ASSERT_TRUE(setAnsiEncoding(windowsCodePageEncoding(1250)));  // Central European: ł as well
  EXPECT_NE(exportAll(ExportFormat::CommaDelimited, SaveEncoding::Ansi).find("\xE9 \x80 \xB3,x"), std::string::npos);
  // An unknown name is refused; the assertion below then depends on this call having left the
  // setting usable.
  EXPECT_FALSE(setAnsiEncoding("no such encoding"));
  // Restores the default so later tests in the process see UTF-8 as ANSI again.
  ASSERT_TRUE(setAnsiEncoding("UTF-8"));
#endif
}

// Only ANSI output names its encoding in the declaration. The UTF-8 and UTF-16 files rely on their
// byte-order marks instead.
TEST_F(ExportTest, XmlDeclarationNamesTheEncodingWritten) {
  struct Case {
    SaveEncoding saving;
    std::string declaration;
  };
  const Case cases[] = {
      {SaveEncoding::Utf8, kBom8 + "<?xml version=\"1.0\" ?>\r\n"},
      {SaveEncoding::Utf16, kBom16 + utf16le(u"<?xml version=\"1.0\" ?>\r\n")},
      {SaveEncoding::Default, kBom16 + utf16le(u"<?xml version=\"1.0\" ?>\r\n")},
#ifdef _WIN32
      {SaveEncoding::Ansi, "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n"},
#else
      {SaveEncoding::Ansi, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"},
#endif
  };
  for (const Case& c : cases) {
    const std::string bytes = exportAll(ExportFormat::Xml, c.saving);
    EXPECT_EQ(bytes.substr(0, c.declaration.size()), c.declaration);
  }
#ifndef _WIN32
  // On this path the declaration takes its encoding name from the chosen code page: 932 is written
  // as Shift_JIS.
  ASSERT_TRUE(setAnsiEncoding(windowsCodePageEncoding(932)));
  // An rfind at position 0 that returns 0 means the file starts with this text.
  EXPECT_EQ(exportAll(ExportFormat::Xml, SaveEncoding::Ansi).rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>", 0), 0u);
  // Resets the ANSI encoding for the tests that follow.
  ASSERT_TRUE(setAnsiEncoding("UTF-8"));
#endif
}

TEST_F(ExportTest, TimelineRecords) {
  // The list names its fields; "who" may be left out of a JSON record.
  struct Timeline : PageList {
    Timeline() : ReportTable(testRows()) {}
    // The boolean marks a field that may be left out. Only "who" has it, so a JSON record may omit
    // "who" but not the others.
    std::vector<TimelineField> timelineFields() const override {
      return {{u"message", false}, {u"datetime", false}, {u"who", true}};
    }
    // Values come from cells 0-2 in order, matching the three field names. Copying each result
    // straight away keeps the three values independent of the shared scratch buffer.
    void timelineValues(const ReportRow& row, std::vector<std::u16string>& values) const override {
      std::u16string scratch;
      values = {std::u16string(getText(row, 0, scratch)), std::u16string(getText(row, 1, scratch)),
                std::u16string(getText(row, 2, scratch))};
    }
  };
  Timeline timeline;
  // The message holds quotes, a comma and a trailing newline, so both timeline formats must escape
  // or quote it.
  timeline.add({u"Run \"a, b\"\n", u"2024-01-02T03:04:05.000000Z", u"alice"});
  // With no third cell, JSON drops "who" while the CSV writes an empty last field.
  timeline.add({u"\u00E9v\u00E9nement", u"2024-01-02T03:04:06.000000Z"});
  // UTF-8 without a byte-order mark whatever the option says; a field for every row.
  timeline.setSaveEncoding(SaveEncoding::Utf16);
  ASSERT_TRUE(timeline.exportAll(u"t.jsonl", ExportFormat::JsonLines));
  EXPECT_EQ(platform.bytes(u"t.jsonl"),
            "{\"message\":\"Run \\\"a, b\\\"\\n\",\"datetime\":\"2024-01-02T03:04:05.000000Z\",\"who\":\"alice\"}\n"
            "{\"message\":\"\xC3\xA9v\xC3\xA9nement\",\"datetime\":\"2024-01-02T03:04:06.000000Z\"}\n");
  // Timeline CSV ends lines with "\n", unlike the comma-delimited format's "\r\n".
  ASSERT_TRUE(timeline.exportAll(u"t.csv", ExportFormat::TimelineCsv));
  EXPECT_EQ(platform.bytes(u"t.csv"),
            "message,datetime,who\n\"Run \"\"a, b\"\"\n\",2024-01-02T03:04:05.000000Z,alice\n"
            "\xC3\xA9v\xC3\xA9nement,2024-01-02T03:04:06.000000Z,\n");
  // A list without timeline fields writes none.
  EXPECT_EQ(list.exportAll(u"none.jsonl", ExportFormat::JsonLines).failure, ExportResult::Failure::BadFormat);
}

TEST_F(ExportTest, HtmlCellStyles) {
  struct Styled : PageList {
    Styled() : ReportTable(testRows()) {}
    // The base style is applied first, and then position 1 gets a full replacement. The expected
    // page shows the first colour as the cell background "#00FF00" and the second, 0x0000FF,
    // written as "#FF0000", so the colour's bytes are reversed for HTML.
    void cellStyle(ExportFormat format, int position, const ReportRow& row, CellStyle& style) const override {
      PageList::cellStyle(format, position, row, style);
      if (position == 1) style = CellStyle{0x00FF00, 0x0000FF, 3, true};
      if (position == 2) style.bold = true;
    }
    // This runs on the already escaped text, so the added "!" is never escaped. The empty cell
    // comes out as "!" alone.
    void postProcessCell(std::u16string& escaped, const ReportRow&, int column) const override {
      if (column == 5) escaped += u"!";
    }
    // With no header background, the title row is a bare "<tr>" and vertical title cells are "<td
    // nowrap>".
    Color htmlHeaderBackground() const override { return kNoColor; }
    // The header text colour wraps each title in a font tag, in both HTML layouts.
    Color htmlHeaderTextColor() const override { return 0x00FF00; }
  } styled;
  // Styled is separate from the fixture's list, so its column 5 keeps noWrap and its cells carry
  // nowrap.
  styled.initialize(nullptr);
  for (std::size_t c = 1; c < 5; ++c) styled.layout()[c].width = 0;  // "Action Time", "File Extension"
  styled.layout()[0].position = 1;
  // Swapping positions puts File Extension before Action Time in the titles and the cells.
  styled.layout()[5].position = 0;
  // Only Action Time holds text, so the styled cell can be seen wrapped as "<b>t</b>" inside its
  // font tag.
  styled.add({u"t", u"", u"", u"", u"", u""});
  styled.setSaveEncoding(SaveEncoding::Utf8);
  ASSERT_TRUE(styled.exportAll(u"h", ExportFormat::HtmlHorizontal));
  const std::string page = platform.bytes(u"h");
  EXPECT_NE(page.find("<table border=\"1\" cellpadding=\"5\"><tr>\r\n"
                      "<th><font color=\"00FF00\">File Extension</font>\r\n"
                      "<th><font color=\"00FF00\">Action Time</font>\r\n"
                      "<tr><td bgcolor=#FFFFFF nowrap>!"
                      "<td bgcolor=#00FF00 nowrap><font size=\"3\" color=\"#FF0000\"><b>t</b></font>\r\n"),
            std::string::npos)
      << page;

  ASSERT_TRUE(styled.exportAll(u"v", ExportFormat::HtmlVertical));
  // In the vertical layout, the bold tag wraps the font tag of each title cell.
  EXPECT_NE(platform.bytes(u"v").find("<tr><td nowrap><b><font color=\"00FF00\">File Extension</font></b>"
                                      "<td bgcolor=#FFFFFF nowrap>!\r\n"),
            std::string::npos);
}

TEST_F(ExportTest, MovingAColumnMovesItInEveryFormat) {
  FakeControl control(6);
  // Initialising with a control makes the list take its column layout from the control, replacing
  // SetUp's layout.
  list.initialize(&control);
  control.widths[3] = 0;
  control.widths[4] = 0;
  // Moves column 5 to the front of the control's column order.
  control.moveColumn(5, 0);
  // updateView runs after the control changes, and the expectations below depend on the list
  // seeing them.
  list.updateView();
  list.setSaveEncoding(SaveEncoding::Utf8);
  for (ExportFormat format : {ExportFormat::TabDelimited, ExportFormat::Xml, ExportFormat::HtmlVertical}) {
    // The arguments after the format are noMark and selectedOnly: no byte-order mark, and every
    // item.
    ASSERT_TRUE(list.exportToFile(u"f", format, true, false));
    const std::string bytes = platform.bytes(u"f");
    // Every format must put File Extension's "exe" before the Description text.
    EXPECT_LT(bytes.find("exe"), bytes.find("Run .EXE"));
    EXPECT_EQ(bytes.find("hidden"), std::string::npos);
    EXPECT_EQ(bytes.find("C:\\"), std::string::npos);
  }
  ASSERT_TRUE(list.exportToFile(u"f", ExportFormat::TabDelimited, true, false));
  // The title line shows the new order with the two hidden columns dropped.
  EXPECT_EQ(platform.bytes(u"f").rfind("File Extension\tAction Time\tDescription\tFilename\t\r\n", 0), 0u);
}

TEST_F(ExportTest, InteractiveExportWritesTheItemsShown) {
  FakeControl control(6);
  list.initialize(&control);
  // With the filter on, the row added below is kept in the table but left out of the control's
  // items.
  list.filterOn = true;
  list.add({u"third"}, 0, true);  // hidden by the quick filter
  // Sorting on column 2 with this key puts "line1..." before "app.exe", which is descending order.
  list.setPrimarySortKey(SortKey::of(2, true));
  list.updateView();  // items: "line1..." row, "app.exe" row
  // UTF-16 is used so the mark can be seen appearing or missing per case.
  list.setSaveEncoding(SaveEncoding::Utf16);

  struct Case {
    const char* name;
    bool noMark;
    bool selectedOnly;
    std::vector<int> selected;
    std::u16string expected;
  };
  // Re-initialising with the control restores Full Path and More Information, which SetUp hid, so
  // all six titles are written.
  const std::u16string titles = u"Action Time\tDescription\tFilename\tFull Path\tMore Information\tFile Extension\t\r\n";
  const std::u16string first = u"\tSay \"hi\", <b> & co\tline1\nline2\tC:\\x\t\t txt\t\r\n";
  const std::u16string second = u"2024-01-02 10:00:00.1234567\tRun .EXE file\tapp.exe\tC:\\Tools\\app.exe\thidden\texe\t\r\n";
  const Case cases[] = {
      {"every item in view order", false, false, {}, titles + first + second},
      {"the clipboard's copy: selected items, no mark", true, true, {1}, titles + second},
      {"nothing selected: the title line only", true, true, {}, titles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The selection is rebuilt for each case; items are selected by their view index.
    control.selected.clear();
    for (int item : c.selected) control.selected[item] = true;
    ASSERT_TRUE(list.exportToFile(u"copy", ExportFormat::TabDelimited, c.noMark, c.selectedOnly));
    // The UTF-16 mark appears only when noMark is false.
    EXPECT_EQ(platform.bytes(u"copy"), (c.noMark ? "" : kBom16) + utf16le(c.expected));
  }

  // A full export writes every row, the hidden one too, in block order.
  ASSERT_TRUE(list.exportAll(u"all", ExportFormat::TabDelimited));
  // The row hidden by the filter is absent from the interactive export but present in the full
  // export.
  EXPECT_NE(platform.bytes(u"all").find(utf16le(u"third")), std::string::npos);
}

TEST_F(ExportTest, EmptyPathWritesToStandardOutput) {
  list.setSaveEncoding(SaveEncoding::Ansi);
  // An empty path writes to standard output, which the memory platform stores under the empty
  // name.
  ASSERT_TRUE(list.exportAll(u"", ExportFormat::CommaDelimited));
  // No file is created for standard output.
  EXPECT_EQ(platform.files().creates, 0);
  // Ansi writes no mark, so the output starts with the first title.
  EXPECT_EQ(platform.bytes(u"").substr(0, 12), "Action Time,");
}

TEST_F(ExportTest, FailuresAreReported) {
  std::vector<std::pair<std::u16string, ExportResult::Failure>> reported;
  // Records every failure the list reports through its callback, with the path and the failure
  // kind.
  list.setErrorCallback([&](std::u16string_view path, const ExportResult& result) {
    reported.emplace_back(std::u16string(path), result.failure);
  });

  // A format outside 1-7 opens nothing.
  for (int format : {0, 8}) {
    // Values 0 and 8 are cast past the enumeration's 1-7 range.
    const ExportResult result = list.exportAll(u"bad", static_cast<ExportFormat>(format));
    EXPECT_EQ(result.failure, ExportResult::Failure::BadFormat);
  }
  // Neither bad format gets as far as creating a file.
  EXPECT_EQ(platform.files().creates, 0);

  // The file cannot be created.
  platform.files().refuseWith = 5;
  // The creation failure is forced through the memory platform's refuseWith setting.
  ExportResult result = list.exportToFile(u"C:\\denied.txt", ExportFormat::Text, false, false);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.failure, ExportResult::Failure::Create);
  // The platform's error value is passed through unchanged as systemError.
  EXPECT_EQ(result.systemError, 5u);
  // The two reports are the bad-format exports above; exportToFile added none.
  EXPECT_EQ(reported.size(), 2u);  // the interactive export leaves the message to its caller
  result = list.exportAll(u"C:\\denied.txt", ExportFormat::Text);
  EXPECT_EQ(result.failure, ExportResult::Failure::Create);
  ASSERT_EQ(reported.size(), 3u);
  // exportAll reports the failing path and the failure kind.
  EXPECT_EQ(reported.back(), std::make_pair(std::u16string(u"C:\\denied.txt"), ExportResult::Failure::Create));
  // Clearing refuseWith lets the write-failure cases below create files again.
  platform.files().refuseWith = 0;

  // A write fails: the disk fills up after 1000 bytes, or right at the end.
  for (int i = 0; i < 3000; ++i) list.add({u"row", u"some text to fill the disk"});
  list.updateView();
  // The full-size export sets UTF-16 for the later exportAll calls and gives the size used for the
  // last-byte limit.
  const std::string whole = exportAll(ExportFormat::Xml, SaveEncoding::Utf16);
  // A limit of whole.size() - 1 makes only the final byte fail, checking that the end of the file
  // is also checked.
  for (std::size_t limit : {std::size_t(1000), whole.size() - 1}) {
    SCOPED_TRACE(limit);
    platform.files().failAfter = limit;
    result = list.exportAll(u"full", ExportFormat::Xml);
    EXPECT_EQ(result.failure, ExportResult::Failure::Write);
    EXPECT_EQ(reported.back().second, ExportResult::Failure::Write);
    // At most limit bytes are stored.
    EXPECT_LE(platform.bytes(u"full").size(), limit);
    result = list.exportToFile(u"full", ExportFormat::Xml, false, false);
    // The interactive export reports a write failure the same way, only without calling the
    // callback.
    EXPECT_EQ(result.failure, ExportResult::Failure::Write);
  }
}

// ---- Read back by other programs -------------------------------------------------------------

#ifndef _WIN32
bool haveTool(const char* path) { return std::ifstream(path).good(); }

// Returns the command's combined output, or an empty string if popen fails. A nonzero exit adds a
// marker line, so any expected output comparison fails.
std::string runCaptured(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    if (pclose(pipe) != 0) output += "\n(exit status not 0)";
  }
  return output;
}

TEST_F(ExportTest, XmlIsWellFormedForXmllint) {
  if (!haveTool("/usr/bin/xmllint")) GTEST_SKIP() << "xmllint is not installed";
  // The cells hold control characters, a lone surrogate, "]]>" and markup, a newline, and
  // non-ASCII letters, to test that the XML stays well formed.
  list.add({std::u16string(u"ctl\x01\x0B") + char16_t(0xD800) + u"end", u"]]> & <tag>", u"a\nb", u"", u"", u"\u00E9\u20AC"});
  korvane::testing::TempFolder folder;
  for (SaveEncoding saving : {SaveEncoding::Ansi, SaveEncoding::Utf16, SaveEncoding::Utf8}) {
    SCOPED_TRACE(static_cast<int>(saving));
    // The same file name is overwritten for each encoding; folder.write returns its full path.
    const auto path = folder.write("out.xml", exportAll(ExportFormat::Xml, saving));
    // The text of the third item as the parser reads it: its values between the line ends.
    const std::string values =
        runCaptured("/usr/bin/xmllint --noout " + path.string() + " 2>&1 && /usr/bin/xmllint --xpath "
                    "'string(//item[3])' " + path.string() + " 2>&1");
    // Only "ctlend" survives from the first cell, so the control characters and the surrogate are
    // dropped. Each of the four visible values sits between line ends.
    EXPECT_EQ(values, "\nctlend\n]]> & <tag>\na\nb\n\u00E9\u20AC\n\n") << values;
  }
}

TEST_F(ExportTest, CommaDelimitedReadsBackWithPythonsCsv) {
  if (!haveTool("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
  // This row adds quoting, a "\r\n" line end and a lone comma. Its hidden Full Path and More
  // Information cells are empty.
  list.add({u"a \"quoted\" text, with a comma", u"two\r\nlines", u"\u00E9", u"", u"", u","});
  korvane::testing::TempFolder folder;
  struct Case {
    SaveEncoding saving;
    const char* codec;
  };
#ifdef _WIN32
  const char* ansi = "cp1252";
#else
  const char* ansi = "utf-8";  // Linux: "ANSI" is the locale's encoding, UTF-8
#endif
  // Default is used for the ANSI case, since Default writes comma-delimited files in ANSI.
  // utf-8-sig strips the UTF-8 mark, and Python's utf-16 codec reads the UTF-16 mark.
  for (const Case& c : {Case{SaveEncoding::Default, ansi}, Case{SaveEncoding::Utf16, "utf-16"},
                        Case{SaveEncoding::Utf8, "utf-8-sig"}}) {
    SCOPED_TRACE(c.codec);
    const auto path = folder.write("out.csv", exportAll(ExportFormat::CommaDelimited, c.saving));
    const std::string script =
        "import csv,json,sys\n"
        "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
        "  print(json.dumps(list(csv.reader(f)), ensure_ascii=True))\n";
    folder.write("read.py", script);
    const std::string rows =
        runCaptured("/usr/bin/python3 " + (folder.path() / "read.py").string() + " " + path.string() + " " + c.codec);
    // The reader must recover each field exactly, including doubled quotes, the "\r\n" inside a
    // field, and the lone comma.
    EXPECT_EQ(rows,
              "[[\"Action Time\", \"Description\", \"Filename\", \"File Extension\"], "
              "[\"2024-01-02 10:00:00.1234567\", \"Run .EXE file\", \"app.exe\", \"exe\"], "
              "[\"\", \"Say \\\"hi\\\", <b> & co\", \"line1\\nline2\", \" txt\"], "
              "[\"a \\\"quoted\\\" text, with a comma\", \"two\\r\\nlines\", \"\\u00e9\", \",\"]]\n");
  }
}
#endif

}  // namespace
}  // namespace korvane::listview::testing
