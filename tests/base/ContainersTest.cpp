#include "base/Containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

struct ParseCase {
  std::u16string text;
  std::vector<std::u16string> arguments;
};

TEST(CommandLine, SplitsAsTheProgramAlwaysHas) {
  const std::vector<ParseCase> cases = {
      {u"a  b", {u"a", u"b"}},
      {u"\"C:\\My Reports\\out.txt\" /stext", {u"C:\\My Reports\\out.txt", u"/stext"}},
      {u"ab\"c d\"e", {u"abc de"}},
      {u"\"\" x", {u"", u"x"}},
      {u"x \"\"", {u"x"}},
      {u"\" a\"", {u"a"}},     // a space before an argument's first character is dropped
      {u"\"a b\"", {u"a b"}},  // inside it is kept
      {u"a\tb", {u"a\tb"}},    // only U+0020 separates
      {u"\\\"x y", {u"\\x y"}},  // no escape character; an unclosed quote runs to the end
      {u"", {}},
      {u"   ", {}},
  };
  for (const auto& c : cases) {
    CommandLine line;
    ASSERT_EQ(line.parse(c.text), static_cast<int>(c.arguments.size())) << std::string(c.text.begin(), c.text.end());
    for (int i = 0; i < line.count(); ++i) EXPECT_EQ(line.arg(i), c.arguments[static_cast<std::size_t>(i)]);
    EXPECT_EQ(line.arg(line.count()), u"");  // a switch at the end gets an empty value
    EXPECT_EQ(line.arg(-1).data(), nullptr);
  }
}

TEST(CommandLine, FindIgnoresCaseAndAnswersTheLowestIndex) {
  CommandLine line;
  line.parse(u"/SText a /stext b");
  EXPECT_EQ(line.find(u"/stext"), 0);
  EXPECT_EQ(line.find(u"/sxml"), -1);
  line.parse(u"second");  // parsing again starts from an empty list
  EXPECT_EQ(line.count(), 1);
}

TEST(StringList, AddGetAndFindLast) {
  StringList list;
  EXPECT_EQ(list.add(u"alpha"), 0);
  EXPECT_EQ(list.add(u""), 1);  // an empty text still gets an index
  EXPECT_EQ(list.add(u"ALPHA"), 2);
  EXPECT_EQ(list.getOrEmpty(0), u"alpha");
  EXPECT_EQ(list.getOrEmpty(1), u"");
  EXPECT_EQ(std::u16string(list.get(2)), u"ALPHA");
  EXPECT_EQ(list.get(3), nullptr);
  EXPECT_EQ(list.getOrEmpty(-1), u"");
  EXPECT_EQ(list.findLastNoCase(u"Alpha"), 2);  // the later of two equal strings
  EXPECT_EQ(list.findLastNoCase(u"beta"), -1);
  for (int i = 0; i < 5000; ++i) list.add(u"row text that grows the block");
  EXPECT_EQ(list.getOrEmpty(2), u"ALPHA");  // survives growth
  list.release();
  list.release();  // twice is harmless
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.add(u"again"), 0);
}

TEST(StringList, TextsAcrossBlocksKeepTheirExactLength) {
  // A small first block: texts fill it, move on to larger ones, and one outgrows any block.
  StringList list;
  list.setCharacterStep(8);
  std::vector<std::u16string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::u16string text(static_cast<std::size_t>(i % 11), char16_t(u'a' + i % 26));
    if (i % 7 == 0) text += std::u16string(2, u'\0');  // NULs belong to the text
    if (i == 1500) text.assign(3000000, u'x');          // longer than the largest block
    texts.push_back(text);
    const char16_t* before = list.count() > 0 ? list.get(0) : nullptr;
    ASSERT_EQ(list.add(text), i);
    if (before != nullptr) ASSERT_EQ(list.get(0), before);  // stored texts never move
  }
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(list.getOrEmpty(i), texts[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(list.get(i)[texts[static_cast<std::size_t>(i)].size()], u'\0') << i;
  }
}

TEST(DynamicArray, SetGrowsAndIgnoresNegativeIndexes) {
  DynamicArray array;
  array.set(-1, 5);
  EXPECT_EQ(array.count(), 0);
  array.set(40, 7);
  EXPECT_EQ(array.count(), 41);
  EXPECT_EQ(array.at(40), 7);
  EXPECT_EQ(array.at(41), 0);
  array.set(3, 1);
  EXPECT_EQ(array.count(), 41);
}

TEST(HandleMap, ReusesAFreedSlotBeforeGrowing) {
  HandleMap<int, void*> map;
  int objects[9];
  for (int i = 0; i < 8; ++i) map.add(&objects[i], reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1)));
  EXPECT_EQ(map.slotCount(), 8u);
  EXPECT_TRUE(map.remove(&objects[3]));
  EXPECT_FALSE(map.remove(&objects[3]));
  map.add(&objects[8], reinterpret_cast<void*>(100));
  EXPECT_EQ(map.slotCount(), 8u);
  EXPECT_EQ(map.find(reinterpret_cast<void*>(100)), &objects[8]);
  EXPECT_EQ(map.find(reinterpret_cast<void*>(4)), nullptr);
  map.add(&objects[3], reinterpret_cast<void*>(4));
  EXPECT_EQ(map.slotCount(), 16u);
}

TEST(ByteBuffer, ReserveKeepsContentsAndGrowsInSteps) {
  ByteBuffer buffer;
  buffer.allocate(10);
  EXPECT_EQ(buffer.capacity(), 10u);
  buffer.data()[9] = 0xAB;
  buffer.reserve(10);
  EXPECT_EQ(buffer.capacity(), 5010u);
  EXPECT_EQ(buffer.data()[9], 0xAB);
  buffer.release();
  EXPECT_EQ(buffer.capacity(), 0u);
}

TEST(GrowableString, AssignAndAppendCount) {
  GrowableString text;
  text.assign(u"abcdef", 3);
  text.append(u"xyz");
  text.append(u'!');
  EXPECT_EQ(text.text(), u"abcxyz!");
  EXPECT_EQ(text.length(), 7u);
  text.release();
  EXPECT_EQ(text.length(), 0u);
}

}  // namespace
}  // namespace korvane
