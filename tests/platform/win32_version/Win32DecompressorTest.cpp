/*
 * Checks that Win32Decompressor restores Xpress Huffman data byte for byte and reports which side
 * answered, the system or the fallback. One test round-trips generated data through the test
 * encoder and checks that a truncated stream is refused. The other decodes up to five compressed
 * prefetch files from the corpus, taking each output size from the file's own header.
 */
#include "platform/win32/Win32Decompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "testlib/TestFiles.h"
#include "testlib/XpressEncoder.h"

namespace korvane::platform::win32 {
namespace {

// ntdll answers where it supports the format; elsewhere (Windows 7, Wine) the project's decoder
// does. Either way the caller sees the same bytes.
TEST(Win32Decompressor, DecodesWithNtdllOrFallsBack) {
  std::vector<std::uint8_t> data;
  // 150000 bytes of a pattern that the shift by 9 keeps from repeating too soon, large enough for
  // many compressed blocks.
  for (int i = 0; i < 150000; ++i) data.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 9)));
  const auto compressed = testing::xpressCompress(data);
  Win32Decompressor decompressor;
  std::vector<std::uint8_t> out(data.size());
  std::size_t written = 0;
  ASSERT_TRUE(decompressor.decompressXpressHuffman(compressed, out, written));
  EXPECT_EQ(written, data.size());
  EXPECT_TRUE(out == data);
  std::printf("answered by %s\n", decompressor.lastAnsweredBySystem() ? "ntdll" : "the project's decoder");

  written = 0;
  // Only the first 300 compressed bytes are given, so decoding must fail rather than report a
  // partial result.
  EXPECT_FALSE(decompressor.decompressXpressHuffman(std::span(compressed).first(300), out, written));
}

TEST(Win32Decompressor, DecodesCompressedPrefetchFilesOfTheCorpus) {
  KORVANE_REQUIRE_CORPUS();
  Win32Decompressor decompressor;
  int decoded = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::corpusRoot() / "prefetch")) {
    // The loop goes on walking the folder but decodes nothing after five files. Exactly five must
    // be decoded.
    if (!entry.is_regular_file() || decoded >= 5) continue;
    const auto file = testing::readFileBytes(entry.path());
    if (file.size() < 8 || std::memcmp(file.data(), "MAM\x04", 4) != 0) continue;
    // The uncompressed size is the little-endian 32-bit value in bytes 4 to 7. The compressed
    // stream starts at byte 8.
    const std::size_t size = file[4] | (file[5] << 8) | (file[6] << 16) | (std::size_t{file[7]} << 24);
    std::vector<std::uint8_t> out(size);
    std::size_t written = 0;
    ASSERT_TRUE(decompressor.decompressXpressHuffman(std::span(file).subspan(8), out, written)) << entry.path();
    EXPECT_EQ(written, size);
    // A correctly decoded prefetch file has "SCCA" at offset 4.
    EXPECT_EQ(std::memcmp(out.data() + 4, "SCCA", 4), 0);
    ++decoded;
  }
  EXPECT_EQ(decoded, 5);
}

}  // namespace
}  // namespace korvane::platform::win32
