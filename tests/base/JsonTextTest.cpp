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

}  // namespace
}  // namespace korvane
