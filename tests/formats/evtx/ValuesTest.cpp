/*
 * Checks how a typed event-log value (a type byte plus its raw little-endian bytes) turns into
 * text. It also checks how string text is escaped for XML text or attributes, how array values
 * split into items, and how values read as integers or FILETIME counts. Most expectations go
 * through render, which returns UTF-8 so the expected text can be written as plain literals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "formats/evtx/Values.h"

namespace korvane::formats::evtx {
namespace {

struct Case {
  const char* what;
  std::uint8_t type;
  std::vector<std::uint8_t> bytes;
  const char* text;
};

// Wraps the bytes as a Value, lets appendValueText add its UTF-16 text to an empty string and
// converts the result to UTF-8; escaping defaults to none.
std::string render(std::uint8_t type, const std::vector<std::uint8_t>& bytes, Escape escape = Escape::none) {
  std::u16string out;
  appendValueText(out, Value{type, ByteView(bytes.data(), bytes.size())}, escape);
  return toUtf8(out);
}

TEST(EvtxValues, EachTypeAsWindowsShowsIt) {
  // Worked example: the int32 bytes 5F 80 04 80, read little endian, are 0x8004805F, and as a
  // signed value that is 2147778655 - 4294967296 = -2147188641. A payload whose size does not suit
  // its type falls back to hex bytes, as two bytes given as a uint32 or a SID whose count asks for
  // more bytes than there are.
  const Case cases[] = {
      {"null", 0x00, {}, ""},
      {"string up to its NUL", 0x01, {'a', 0, 'b', 0, 0, 0, 'c', 0}, "ab"},
      {"ANSI string in Windows-1252", 0x02, {'x', 0x80, 0}, "x\xE2\x82\xAC"},
      {"int8", 0x03, {0xFF}, "-1"},
      {"uint8", 0x04, {0xFF}, "255"},
      {"int16", 0x05, {0x00, 0x80}, "-32768"},
      {"uint16", 0x06, {0x00, 0x80}, "32768"},
      {"int32", 0x07, {0x5F, 0x80, 0x04, 0x80}, "-2147188641"},
      {"uint32", 0x08, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
      {"int64", 0x09, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-2"},
      {"uint64", 0x0A, {0, 0, 0, 0, 0, 0, 0, 0x80}, "9223372036854775808"},
      {"real32", 0x0B, {0x00, 0x00, 0xC0, 0x3F}, "1.5"},
      {"real64", 0x0C, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, "1"},
      {"boolean true", 0x0D, {1, 0, 0, 0}, "true"},
      {"boolean irregular true", 0x0D, {0, 1, 0, 0}, "true"},
      {"boolean false", 0x0D, {0, 0, 0, 0}, "false"},
      {"binary", 0x0E, {0x0A, 0xBC, 0x00}, "0ABC00"},
      {"GUID in braces, capitals",
       0x0F,
       {0xD1, 0x08, 0x59, 0x55, 0xD7, 0xA6, 0x95, 0x46, 0x8E, 0x1E, 0x26, 0x93, 0x1D, 0x20, 0x12, 0xF4},
       "{555908D1-A6D7-4695-8E1E-26931D2012F4}"},
      {"size_t of 8 bytes", 0x10, {0x04, 0, 0, 0, 0, 0, 0, 0}, "0x4"},
      {"size_t of 4 bytes", 0x10, {0xE7, 0x03, 0, 0}, "0x3e7"},
      {"FILETIME", 0x11, {0x16, 0x96, 0x57, 0x57, 0x44, 0xD9, 0xD1, 0x01}, "2016-07-08T18:12:51.681640600Z"},
      {"SYSTEMTIME", 0x12, {0xE0, 0x07, 7, 0, 5, 0, 8, 0, 18, 0, 12, 0, 51, 0, 0xA9, 0x02}, "2016-07-08T18:12:51.681000000Z"},
      {"SID", 0x13, {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, "S-1-5-18"},
      {"SID with a 48-bit authority", 0x13, {1, 0, 1, 0, 0, 0, 0, 0}, "S-1-0x10000000000"},
      {"hexadecimal 32-bit", 0x14, {0xE7, 0x03, 0, 0}, "0x3e7"},
      {"hexadecimal 64-bit", 0x15, {0, 0, 0, 0, 0, 0, 0x80, 0x80}, "0x8080000000000000"},
      {"string array", 0x81, {'a', 0, 0, 0, 'b', 0, 0, 0}, "a, b"},
      {"uint16 array", 0x86, {1, 0, 2, 0}, "1, 2"},
      {"a size that does not suit the type: hex bytes", 0x08, {1, 2}, "0102"},
      {"SID cut short: hex bytes", 0x13, {1, 2, 0, 0, 0, 0, 0, 5, 18, 0}, "01020000000000051200"},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.type, c.bytes), c.text) << c.what;
}

TEST(EvtxValues, EscapingForTextAndAttributes) {
  const std::vector<std::uint8_t> s = {'<', 0, 'a', 0, '&', 0, '\'', 0, '"', 0, '>', 0};
  EXPECT_EQ(render(0x01, s, Escape::text), "&lt;a&amp;'\"&gt;");
  EXPECT_EQ(render(0x01, s, Escape::attribute), "&lt;a&amp;&apos;&quot;&gt;");
  EXPECT_EQ(render(0x01, s, Escape::none), "<a&'\">");
}

TEST(EvtxValues, ArrayItemsOneByOne) {
  const std::vector<std::uint8_t> strings = {'a', 0, 0, 0, 0, 0, 'c', 0};  // "a", "", "c" (no final NUL)
  // A string array is type 0x81, the string type 0x01 with 0x80 added; an empty element between
  // two NULs still counts, and the last element needs no terminator.
  ArrayItems items(Value{0x81, ByteView(strings.data(), strings.size())});
  std::vector<std::string> seen;
  Value item;
  while (items.next(item)) seen.push_back(toUtf8(valueText(item)));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "", "c"}));

  // SIDs vary in size: the second byte of each counts its 32-bit subauthorities, so the first
  // takes 8 + 4 bytes and the second, with a count of 0, only 8.
  const std::vector<std::uint8_t> sids = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  ArrayItems sidItems(Value{0x93, ByteView(sids.data(), sids.size())});
  seen.clear();
  while (sidItems.next(item)) seen.push_back(toUtf8(valueText(item)));
  EXPECT_EQ(seen, (std::vector<std::string>{"S-1-5-18", "S-1-1"}));
}

TEST(EvtxValues, IntegersAndTimesForTheClassicView) {
  const std::vector<std::uint8_t> minusOne = {0xFF, 0xFF};
  // The int16 0xFFFF is sign-extended, so all 64 bits are set.
  EXPECT_EQ(valueAsInteger(Value{0x05, ByteView(minusOne.data(), 2)}), ~0ull);
  const std::vector<std::uint8_t> hexText = {'0', 0, 'x', 0, '8', 0, '0', 0};
  EXPECT_EQ(valueAsInteger(Value{0x01, ByteView(hexText.data(), hexText.size())}), 0x80u);
  const std::vector<std::uint8_t> decimalText = {'4', 0, '2', 0};
  EXPECT_EQ(valueAsInteger(Value{0x01, ByteView(decimalText.data(), decimalText.size())}), 42u);
  EXPECT_FALSE(valueAsInteger(Value{0x0F, ByteView(minusOne.data(), 2)}));
  // Worked example: the fields read year 0x07B2 = 1970, month 1, day of week 0, day 1, then 0 h, 0
  // min, 1 s, 0 ms. That is one second past the 1970 epoch, so the FILETIME is the epoch's tick
  // count plus 10,000,000 ticks of 100 ns.
  const std::vector<std::uint8_t> systemTime = {0xB2, 0x07, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(valueAsFileTime(Value{0x12, ByteView(systemTime.data(), systemTime.size())}),
            116444736000000000ULL + 10000000ULL);
}

}  // namespace
}  // namespace korvane::formats::evtx
