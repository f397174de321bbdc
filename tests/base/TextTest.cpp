#include "base/Text.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Text, CaseFoldingTouchesAsciiLettersOnly) {
  EXPECT_TRUE(equalsNoCase(u"System.EVTX", u"system.evtx"));
  EXPECT_FALSE(equalsNoCase(u"\u00C4", u"\u00E4"));  // Ä and ä differ: only A-Z fold
  EXPECT_LT(compareNoCase(u"a", u"B"), 0);
  EXPECT_LT(compareNoCase(u"_", u"a"), 0);  // '_' (0x5F) sorts before the folded letters
  EXPECT_LT(compareNoCase(u"ab", u"abc"), 0);
  EXPECT_EQ(compareNoCaseN(u"CMD.EXE-1234", u"cmd.exe", 7), 0);
}

TEST(Text, Utf8RoundTripIncludingSurrogatePairs) {
  const std::u16string text = u"C:\\Caf\u00E9\\\U0001F600.txt";
  EXPECT_EQ(fromUtf8(toUtf8(text)), text);
  EXPECT_EQ(toUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // unpaired surrogate
  EXPECT_EQ(fromUtf8("\xC3"), u"\uFFFD");            // truncated sequence
}

TEST(Text, Windows1252BothWays) {
  const std::vector<std::uint8_t> bytes = {'A', 0x80, 0xE9, 0x9F};
  EXPECT_EQ(fromWindows1252(bytes), u"A\u20AC\u00E9\u0178");
  EXPECT_EQ(toWindows1252(u"A\u20AC\u00E9\u4E2D"), "A\x80\xE9?");
}

}  // namespace
}  // namespace korvane
