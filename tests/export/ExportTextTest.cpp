// The text rules of the export formats, case by case.

#include <gtest/gtest.h>

#include "export/ExportOutput.h"
#include "export/ExportText.h"

namespace korvane::exporting {
namespace {

// Each case gives one input and the text that the HTML, XML and CSV escapers must append for it.
TEST(ExportText, Escaping) {
  struct Case {
    std::u16string text;
    std::u16string html;
    std::u16string xml;
    std::u16string csv;
  };
  // HTML turns "\n" into "<br>" but keeps "\r". XML keeps line breaks. CSV quotes a cell holding a
  // comma, quote, CR or LF and doubles inner quotes, but a tab alone causes no quoting. A lone
  // surrogate is dropped from XML only, while a valid pair survives everywhere.
  const Case cases[] = {
      {u"plain text", u"plain text", u"plain text", u"plain text"},
      {u"", u"", u"", u""},
      {u"a<b>&\"c\"", u"a&lt;b&gt;&amp;&quot;c&quot;", u"a&lt;b&gt;&amp;&quot;c&quot;", u"\"a<b>&\"\"c\"\"\""},
      {u"one, two", u"one, two", u"one, two", u"\"one, two\""},
      {u"say \"hi\", then", u"say &quot;hi&quot;, then", u"say &quot;hi&quot;, then", u"\"say \"\"hi\"\", then\""},
      {u"line1\nline2", u"line1<br>line2", u"line1\nline2", u"\"line1\nline2\""},
      {u"cr\r\nlf", u"cr\r<br>lf", u"cr\r\nlf", u"\"cr\r\nlf\""},
      {u"just\rcr", u"just\rcr", u"just\rcr", u"\"just\rcr\""},
      {u"tab\there", u"tab\there", u"tab\there", u"tab\there"},
      // Characters XML 1.0 forbids are left out of XML only.
      {u"a\x01\x0B\x0C\x1F" u"b", u"a\x01\x0B\x0C\x1F" u"b", u"ab", u"a\x01\x0B\x0C\x1F" u"b"},
      {u"x\uFFFEy\uFFFFz", u"x\uFFFEy\uFFFFz", u"xyz", u"x\uFFFEy\uFFFFz"},
      {std::u16string(u"lone ") + char16_t(0xD800) + u"!" + char16_t(0xDC00),
       std::u16string(u"lone ") + char16_t(0xD800) + u"!" + char16_t(0xDC00), u"lone !",
       std::u16string(u"lone ") + char16_t(0xD800) + u"!" + char16_t(0xDC00)},
      {u"pair \U0001F600", u"pair \U0001F600", u"pair \U0001F600", u"pair \U0001F600"},
      {u"]]> \u00E9", u"]]&gt; \u00E9", u"]]&gt; \u00E9", u"]]> \u00E9"},
  };
  // Each escaper appends to a fresh empty string, so the result is exactly that escaper's output.
  for (const Case& c : cases) {
    std::u16string html;
    std::u16string xml;
    std::u16string csv;
    appendHtmlEscaped(html, c.text);
    appendXmlEscaped(xml, c.text);
    appendCsvCell(csv, c.text);
    EXPECT_EQ(html, c.html);
    EXPECT_EQ(xml, c.xml);
    EXPECT_EQ(csv, c.csv);
  }
}

TEST(ExportText, XmlTagNames) {
  struct Case {
    std::u16string title;
    std::u16string tag;
  };
  // Spaces and punctuation each become '_'. A leading digit or dash gets a '_' prefix, and an
  // empty title gives "_".
  const Case cases[] = {
      {u"User Actions and Events List", u"user_actions_and_events_list"},
      {u"Action Time", u"action_time"},
      {u"More Information", u"more_information"},
      {u"File Extension", u"file_extension"},
      {u"Path\\Name/Size (KB)", u"path_name_size__kb_"},
      {u"A&B <x>", u"a_b__x_"},
      {u"2nd Column", u"_2nd_column"},
      {u"-dash", u"_-dash"},
      {u"", u"_"},
      {u"\u00C9TAT", u"\u00C9tat"},  // lower-casing folds A-Z only
  };
  for (const Case& c : cases) EXPECT_EQ(xmlTagName(c.title), c.tag);
}

TEST(ExportText, ColoursAndGradients) {
  // colorText prints the low byte first, so 0x123456 gives "563412".
  EXPECT_EQ(colorText(0xE0E0E0), u"E0E0E0");
  EXPECT_EQ(colorText(0x0000FF), u"FF0000");  // COLORREF is 0x00BBGGRR: red first
  EXPECT_EQ(colorText(0x123456), u"563412");

  const Color white[] = {0xFFFFFF};
  // With one colour, every position gives it, even positions past the count.
  for (double position : {0.0, 3.0, 5.0, 100.0}) EXPECT_EQ(gradient(position, 5, white), 0xFFFFFFu);

  // The six-colour table of row shading, over 80 rows.
  auto rgb = [](unsigned r, unsigned g, unsigned b) { return Color(r | (g << 8) | (b << 16)); };
  // The last entry repeats the first, so the shading returns to its starting colour at the end.
  const Color rows[] = {rgb(255, 176, 176), rgb(255, 255, 176), rgb(176, 255, 176),
                        rgb(176, 176, 255), rgb(255, 176, 255), rgb(255, 176, 176)};
  EXPECT_EQ(gradient(0, 80, rows), rgb(255, 176, 176));
  // 80 rows over 5 steps is 16 rows per step, so row 8 is halfway from entry 0 to entry 1. Green
  // runs 176 to 255, half is 215.5, and 215 is expected.
  EXPECT_EQ(gradient(8, 80, rows), rgb(255, 215, 176));
  EXPECT_EQ(gradient(16, 80, rows), rgb(255, 255, 176));
  // A position equal to the count lands on the last entry.
  EXPECT_EQ(gradient(80, 80, rows), rgb(255, 176, 176));

  const Color two[] = {rgb(0, 0, 0), rgb(200, 100, 50)};
  EXPECT_EQ(gradient(1, 0, two), rgb(0, 0, 0));  // a single column: no division by zero
  // Halfway from black to (200,100,50) gives (100,50,25).
  EXPECT_EQ(gradient(1, 2, two), rgb(100, 50, 25));
}

TEST(ExportText, FixedWidthFields) {
  // Pads with spaces or cuts to the width, counted in UTF-16 units.
  EXPECT_EQ(fixedWidth(u"abc", 5), u"abc  ");
  EXPECT_EQ(fixedWidth(u"abcdef", 5), u"abcde");
  EXPECT_EQ(fixedWidth(u"abc", 0), u"");
  // The emoji takes two units at positions 5 and 6 of a width of 5, so it is dropped whole and a
  // space fills the gap.
  EXPECT_EQ(fixedWidth(u"abcd\U0001F600", 5), u"abcd ");  // the pair is not split
  EXPECT_EQ(fixedWidth(u"abc\U0001F600", 5), u"abc\U0001F600");
  EXPECT_EQ(paddedRight(u"Filename", 18), u"Filename          ");
  // paddedRight only pads and never cuts.
  EXPECT_EQ(paddedRight(u"A title longer than eighteen", 18), u"A title longer than eighteen");
}

TEST(ExportText, ProgressFormat) {
  EXPECT_EQ(formatCount(u"Loading... %d", 50), u"Loading... 50");
  // %d and %i become the count and %% becomes %. Any other % sequence is kept as written.
  EXPECT_EQ(formatCount(u"%d%% (%i)", 7), u"7% (7)");
  EXPECT_EQ(formatCount(u"no number", 7), u"no number");
  EXPECT_EQ(formatCount(u"%s stays, %", 7), u"%s stays, %");
  // Output is capped at 255 code units.
  EXPECT_EQ(formatCount(std::u16string(300, u'x'), 1).size(), 255u);
}

TEST(ExportText, EncodingChoice) {
  struct Case {
    SaveEncoding saving;
    ExportFormat format;
    TextEncoding expected;
  };
  // Default means UTF-16 for text and XML but ANSI for comma-delimited. Values outside the enum
  // fall back to UTF-16.
  const Case cases[] = {
      {SaveEncoding::Default, ExportFormat::Text, TextEncoding::Utf16},
      {SaveEncoding::Default, ExportFormat::CommaDelimited, TextEncoding::Ansi},
      {SaveEncoding::Default, ExportFormat::Xml, TextEncoding::Utf16},
      {SaveEncoding::Ansi, ExportFormat::HtmlHorizontal, TextEncoding::Ansi},
      {SaveEncoding::Utf16, ExportFormat::CommaDelimited, TextEncoding::Utf16},
      {SaveEncoding::Utf8, ExportFormat::CommaDelimited, TextEncoding::Utf8},
      {SaveEncoding::Utf8, ExportFormat::Tabular, TextEncoding::Utf8},
      {static_cast<SaveEncoding>(9), ExportFormat::CommaDelimited, TextEncoding::Utf16},
      {static_cast<SaveEncoding>(-1), ExportFormat::Text, TextEncoding::Utf16},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseEncoding(c.saving, c.format), c.expected);
}

}  // namespace
}  // namespace korvane::exporting
