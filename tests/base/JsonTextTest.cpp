#include "base/JsonText.h"

#include <gtest/gtest.h>

#include "base/Text.h"

namespace korvane {
namespace {

// The UTF-8 form must give the same literal as the UTF-16 one: bytes from 0x80 up (the
// Hebrew letter) are text, not controls.
TEST(JsonText, QuotesAndEscapesTheSameInUtf16AndUtf8) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"", u"\"\""},
      {u"C:\\Users\\a \"b\"", u"\"C:\\\\Users\\\\a \\\"b\\\"\""},
      {u"l1\r\nl2\tx", u"\"l1\\r\\nl2\\tx\""},
      {u"\x01\x1F\x7F", u"\"\\u0001\\u001f\x7F\""},  // DEL is allowed as it is
      {u"\u05EA / </script>", u"\"\u05EA / </script>\""},
  };
  for (const auto& [text, json] : cases) {
    std::u16string out;
    appendJsonString(out, text);
    EXPECT_EQ(out, json);
    std::string utf8;
    appendJsonString(utf8, toUtf8(text));
    EXPECT_EQ(utf8, toUtf8(json));
  }
}

// UTF-16 straight to a UTF-8 literal, and toUtf8, which share the conversion: every kind of unit
// at every position of a text long enough for the sixteen-unit runs, so that it falls at the
// start, inside and at the end of a run and in the tail after the last whole run.
TEST(JsonText, Utf16ToUtf8AtEveryPosition) {
  struct Case {
    std::u16string text;
    std::string utf8;
    std::string json;
  };
  const Case cases[] = {
      {u"\"", "\"", "\\\""},
      {u"\\", "\\", "\\\\"},
      {u"\n", "\n", "\\n"},
      {u"\r", "\r", "\\r"},
      {u"\t", "\t", "\\t"},
      {std::u16string(1, u'\0'), std::string(1, '\0'), "\\u0000"},
      {u"\x01", "\x01", "\\u0001"},
      {u"\x1F", "\x1F", "\\u001f"},
      {u" ~\x7F'", " ~\x7F'", " ~\x7F'"},                        // the edges of plain ASCII
      {u"\u0080\u00E9", "\xC2\x80\xC3\xA9", "\xC2\x80\xC3\xA9"},  // two bytes
      {u"\u0800\u05EA\u7FFF", "\xE0\xA0\x80\xD7\xAA\xE7\xBF\xBF", "\xE0\xA0\x80\xD7\xAA\xE7\xBF\xBF"},
      {u"\u8000\uFFFF", "\xE8\x80\x80\xEF\xBF\xBF", "\xE8\x80\x80\xEF\xBF\xBF"},  // negative as signed units
      {u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},    // a surrogate pair
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      // Unpaired surrogates become U+FFFD; a high one followed by a plain unit, or a pair
      // the wrong way round, stays two characters.
      {u"\xD800", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {u"\xDFFF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {u"\xD83Dx", "\xEF\xBF\xBDx", "\xEF\xBF\xBDx"},
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  const std::u16string filler = u"<Data Name='param1'>Windows Event Log</Data>";  // 45 plain units
  const std::string fillerUtf8(filler.begin(), filler.end());
  for (const Case& c : cases) {
    for (std::size_t at = 0; at <= filler.size(); ++at) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " at " << at);
      const std::u16string text = filler.substr(0, at) + c.text + filler.substr(at);
      EXPECT_EQ(toUtf8(text), fillerUtf8.substr(0, at) + c.utf8 + fillerUtf8.substr(at));
      std::string json = "x";  // appended, not replaced
      appendJsonString(json, text);
      EXPECT_EQ(json, "x\"" + fillerUtf8.substr(0, at) + c.json + fillerUtf8.substr(at) + "\"");
      // A high surrogate cut off at the end of the text.
      const std::u16string cut = text.substr(0, at) + u'\xD800';
      json.clear();
      appendJsonString(json, cut);
      EXPECT_EQ(json, '"' + fillerUtf8.substr(0, at) + "\xEF\xBF\xBD\"");
    }
  }
}

}  // namespace
}  // namespace korvane
