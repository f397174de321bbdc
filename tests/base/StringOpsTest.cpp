/*
 * Checks the bounded copy and append, path joining, trimming, tokenizing and text search helpers
 * against fixed inputs and their expected results.
 */
#include "base/StringOps.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

TEST(StringOps, CopyBoundedCutsAtCapacityMinusOne) {
  std::u16string destination;
  // 300 characters into capacity 260 keep the first 259.
  copyBounded(destination, 260, std::u16string(300, u'x'));
  EXPECT_EQ(destination.size(), 259u);
  copyBounded(destination, 260, u"short");
  EXPECT_EQ(destination, u"short");
}

TEST(StringOps, PathJoiningAndAppending) {
  EXPECT_EQ(joinPath(u"C:\\Windows", u"Prefetch"), u"C:\\Windows\\Prefetch");
  // A base that already ends in a backslash gets no second one, and an empty base yields the name
  // alone.
  EXPECT_EQ(joinPath(u"C:\\", u"x"), u"C:\\x");
  EXPECT_EQ(joinPath(u"", u"x"), u"x");
  std::u16string path = u"C:\\Windows";
  appendBounded(path, u"\\Sysnative", 21);  // 10 + 10 = 20 < 21
  EXPECT_EQ(path, u"C:\\Windows\\Sysnative");
  appendBounded(path, u"x", 21);  // 21 is not below 21: unchanged
  EXPECT_EQ(path, u"C:\\Windows\\Sysnative");
  // Only spaces are trimmed: the tab before the last space stays.
  EXPECT_EQ(trimSpaces(u"  a b \t "), u"a b \t");
  EXPECT_EQ(trimSpaces(u"   "), u"");
}

TEST(StringOps, NextTokenSplitsLists) {
  struct Case {
    std::u16string text, separators, quotes;
    std::vector<std::u16string> tokens;
  };
  // Tokens come back without surrounding spaces, so the third case's '   ' is an empty token; in
  // the fourth, space is itself a separator and each one ends a token.
  const std::vector<Case> cases = {
      {u"\"Home, Net\",Office", u",", u"\"", {u"Home, Net", u"Office"}},
      {u"a,,b", u",", u"\"", {u"a", u"", u"b"}},
      {u"a,   ", u",", u"", {u"a", u""}},
      {u" word1 , word2", u" ,", u"", {u"", u"word1", u"", u"", u"word2"}},
      {u"\"unclosed,x", u",", u"\"", {u"\"unclosed,x"}},  // an open quote hides the separator
  };
  for (const auto& c : cases) {
    std::size_t position = 0;
    std::u16string token;
    std::vector<std::u16string> tokens;
    while (nextToken(c.text, position, token, 100, c.separators, c.quotes)) tokens.push_back(token);
    EXPECT_EQ(tokens, c.tokens) << std::string(c.text.begin(), c.text.end());
  }
  std::size_t position = 0;
  std::u16string token;
  ASSERT_TRUE(nextToken(u"abcdef", position, token, 4, u",", u""));
  EXPECT_EQ(token, u"abc");  // cut to capacity - 1
}

TEST(StringOps, FindText) {
  // The result is the match's index or -1: 'evtx' follows the seven characters of 'System.', so it
  // starts at 7.
  EXPECT_EQ(findText(u"System.evtx", u"evtx"), 7);
  EXPECT_EQ(findText(u"abc", u""), 0);
  EXPECT_EQ(findText(u"ab", u"abc"), -1);
  EXPECT_EQ(findTextNoCase(u"C:\\WINDOWS\\notepad.EXE", u"windows\\NOTEPAD"), 3);
  // Only A-Z fold: characters outside ASCII never match another character.
  EXPECT_EQ(findTextNoCase(u"\u0141", u"\u0161"), -1);
  // The high bytes 0x41 and 0x61 are those of 'A' and 'a', so this checks that folding looks at
  // whole 16-bit characters.
  EXPECT_EQ(findTextNoCase(u"\u4100", u"\u6100"), -1);
}

}  // namespace
}  // namespace korvane
