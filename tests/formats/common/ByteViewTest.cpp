/*
 * Checks that ByteView reads little-endian values only within its bounds, returning nothing rather
 * than reading past the end, and that ByteCursor fails for good after its first short read.
 */
#include "formats/common/ByteView.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::formats {
namespace {

TEST(ByteView, ReadsLittleEndianAndRefusesAnythingPastTheEnd) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05};
  ByteView view(bytes.data(), bytes.size());
  EXPECT_EQ(view.u16(0), 0x0201);
  EXPECT_EQ(view.u32(1), 0x05040302u);
  // Bytes 2 to 5 are needed, one past the five-byte end.
  EXPECT_FALSE(view.u32(2));
  EXPECT_FALSE(view.u8(5));
  // Offset plus count overflows; has must report false rather than wrap.
  EXPECT_FALSE(view.has(SIZE_MAX, 2));  // no wrap-around
  EXPECT_FALSE(view.sub(4, SIZE_MAX));
  EXPECT_TRUE(view.has(5, 0));
}

TEST(ByteView, Utf16StopsAtNulOrEndAndDropsAnOddByte) {
  const std::vector<std::uint8_t> bytes = {'a', 0, 'b', 0, 0, 0, 'c', 0, 'd'};
  ByteView view(bytes.data(), bytes.size());
  EXPECT_EQ(view.utf16z(0), u"ab");
  EXPECT_EQ(view.utf16z(6), u"c");
  // The second argument caps the code units read.
  EXPECT_EQ(view.utf16z(0, 1), u"a");
  EXPECT_EQ(view.utf16(0, 3), std::u16string(u"ab\0", 3));
  // Four bytes are needed from offset 6, but only three remain.
  EXPECT_FALSE(view.utf16(6, 2));
}

TEST(ByteCursor, FailureIsStickyAndReadsGiveZero) {
  const std::vector<std::uint8_t> bytes = {1, 0, 2, 0};
  ByteCursor cursor(ByteView(bytes.data(), bytes.size()));
  EXPECT_EQ(cursor.u16(), 1);
  EXPECT_TRUE(cursor.ok());
  // Only two bytes remain, so this yields 0 and marks failure. Every later read also yields 0.
  EXPECT_EQ(cursor.u32(), 0u);
  EXPECT_FALSE(cursor.ok());
  EXPECT_EQ(cursor.u16(), 0);
}

}  // namespace
}  // namespace korvane::formats
