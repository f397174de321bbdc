#include "platform/image/ImageDecompressor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testlib/XpressEncoder.h"

namespace korvane::platform::image {
namespace {

TEST(ImageDecompressor, AnswersWhatRtlDecompressBufferExAnswers) {
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 100000; ++i) data.push_back(static_cast<std::uint8_t>("SCCA prefetch"[i % 13]));
  const auto compressed = testing::xpressCompress(data);
  ImageDecompressor decompressor;

  std::vector<std::uint8_t> out(data.size());
  std::size_t written = 0;
  ASSERT_TRUE(decompressor.decompressXpressHuffman(compressed, out, written));
  EXPECT_EQ(written, data.size());
  EXPECT_TRUE(out == data);

  // A larger buffer: the final size is what the data holds.
  std::vector<std::uint8_t> larger(data.size() + 500);
  written = 0;
  ASSERT_TRUE(decompressor.decompressXpressHuffman(compressed, larger, written));
  EXPECT_EQ(written, data.size());

  // Damaged data is a failure and leaves `written` alone.
  written = 7;
  EXPECT_FALSE(decompressor.decompressXpressHuffman(std::span(compressed).first(200), out, written));
  EXPECT_EQ(written, 7u);
}

}  // namespace
}  // namespace korvane::platform::image
