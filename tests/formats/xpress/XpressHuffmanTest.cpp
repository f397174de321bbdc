/*
 * Exercises the Xpress Huffman decompress function and maxDecodedSize on compressed prefetch files
 * from the test corpus, on output of the test encoder, and on cut, damaged or hand-built inputs.
 * Corpus files are picked by a MAM\x04 signature, with a 32-bit little-endian decoded size at
 * offset 4 and compressed data from offset 8. decodeOrFail sizes the output buffer from the
 * expected length and shrinks it to what was written, so each test checks the status and the bytes
 * separately.
 */
#include "formats/xpress/XpressHuffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testlib/TestFiles.h"
#include "testlib/XpressEncoder.h"

namespace korvane::formats::xpress {
namespace {

using Buffer = std::vector<std::uint8_t>;

// Reads four bytes at at as a little-endian value; the top byte is widened first so shifting it by
// 24 cannot overflow int.
std::uint32_t le32(const Buffer& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Requires 8 bytes so that the size field at offset 4 can be read once the 4-byte signature
// matches.
bool isMam(const Buffer& file) { return file.size() >= 8 && std::memcmp(file.data(), "MAM\x04", 4) == 0; }

std::vector<std::filesystem::path> compressedPrefetchFiles() {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::corpusRoot() / "prefetch"))
    if (entry.is_regular_file() && isMam(testing::readFileBytes(entry.path()))) found.push_back(entry.path());
  // Directory iteration order is unspecified, so sorting makes the every-seventh-file choice later
  // pick the same files on every run.
  std::sort(found.begin(), found.end());
  return found;
}

// It asserts nothing; callers check the DecodeResult, which is copied out when resultOut is given.
Buffer decodeOrFail(std::span<const std::uint8_t> input, std::size_t size, DecodeResult* resultOut = nullptr) {
  Buffer out(size);
  const auto result = decompress(input, out);
  if (resultOut) *resultOut = result;
  // Shrinking to result.written drops the unwritten tail, so a short decode shows as a size
  // mismatch.
  out.resize(result.written);
  return out;
}

// A fixed seed gives the same bytes on every run; each byte is the low eight bits of a 32-bit
// draw.
Buffer randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Buffer bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(XpressHuffman, DecodesEveryCompressedPrefetchFileOfTheCorpus) {
  KORVANE_REQUIRE_CORPUS();
  const auto files = compressedPrefetchFiles();
  // At least 40 files are required, and more than 10 of them must decode to more than one block,
  // so decoding across blocks is covered.
  ASSERT_GE(files.size(), 40u);
  std::size_t largerThanOneBlock = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const Buffer file = testing::readFileBytes(path);
    const std::uint32_t size = le32(file, 4);
    // The size stated in the header must not exceed what maxDecodedSize allows for the compressed
    // length.
    ASSERT_LE(size, maxDecodedSize(file.size() - 8));
    DecodeResult result;
    const Buffer data = decodeOrFail(std::span(file).subspan(8), size, &result);
    ASSERT_TRUE(result.ok()) << static_cast<int>(result.status);
    ASSERT_EQ(data.size(), size);
    // Decoded prefetch data has SCCA at offset 4 and repeats the decoded size at offset 12, which
    // checks the bytes themselves and not only their count.
    EXPECT_EQ(std::string(data.begin() + 4, data.begin() + 8), "SCCA");
    EXPECT_EQ(le32(data, 12), size) << "the prefetch header's own file size";
    // The comparison adds 1 for each file larger than one block.
    largerThanOneBlock += size > blockOutputSize;
  }
  EXPECT_GT(largerThanOneBlock, 10u);
}

struct RoundTripCase {
  const char* name;
  Buffer data;
  testing::XpressEncoderOptions options;
};

// Cases cover empty input, one byte, exactly one block and one block plus a byte, random data over
// three blocks, long runs and repetitive UTF-16 text.
std::vector<RoundTripCase> roundTripCases() {
  std::vector<RoundTripCase> cases;
  cases.push_back({"empty", {}, {}});
  cases.push_back({"one byte", {'x'}, {}});
  const std::string text = "The quick brown fox jumps over the lazy dog. The quick brown fox jumps again.";
  cases.push_back({"short text", Buffer(text.begin(), text.end()), {}});
  cases.push_back({"text, literals only", Buffer(text.begin(), text.end()), {.chainDepth = 0}});
  cases.push_back({"one full block of zeros", Buffer(blockOutputSize, 0), {}});
  cases.push_back({"one block and a byte", Buffer(blockOutputSize + 1, 'a'), {}});
  cases.push_back({"incompressible, three blocks", randomBytes(3 * blockOutputSize + 123, 1), {}});
  {
    // Runs whose lengths need the byte and the 16-bit length forms, and the longest match.
    Buffer runs;
    // Each run is preceded by one byte holding the low eight bits of its length, and the run
    // repeats length * 7; for 17 that is a byte 17 then 17 bytes of 119.
    for (std::size_t length : {17u, 18u, 19u, 272u, 273u, 274u, 1000u, 65538u, 65539u, 70000u}) {
      runs.push_back(static_cast<std::uint8_t>(length));
      runs.insert(runs.end(), length, static_cast<std::uint8_t>(length * 7));
    }
    cases.push_back({"long runs", runs, {}});
  }
  {
    // UTF-16 paths like a prefetch file's name table.
    Buffer names;
    for (int i = 0; i < 3000; ++i) {
      // 37 and 1000 share no factor, so i * 37 % 1000 visits every number below 1000 once per 1000
      // names, in a scrambled order, three times over.
      const std::string name = "\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\FILE" + std::to_string(i * 37 % 1000) + ".DLL";
      // Each ASCII character becomes a UTF-16LE unit (the byte then 0), and a two-byte zero ends
      // each name.
      for (char c : name) names.insert(names.end(), {static_cast<std::uint8_t>(c), 0});
      names.insert(names.end(), {0, 0});
    }
    cases.push_back({"utf-16 names over several blocks", names, {}});
  }
  return cases;
}

TEST(XpressHuffman, RoundTripsWhatTheTestEncoderWrites) {
  for (const auto& c : roundTripCases()) {
    SCOPED_TRACE(c.name);
    const Buffer compressed = testing::xpressCompress(c.data, c.options);
    DecodeResult result;
    const Buffer decoded = decodeOrFail(compressed, c.data.size(), &result);
    ASSERT_TRUE(result.ok()) << static_cast<int>(result.status);
    EXPECT_TRUE(decoded == c.data);
    // maxDecodedSize must bound the real decoded length of every encoder output, the empty one
    // included.
    EXPECT_LE(c.data.size(), maxDecodedSize(compressed.size()));
  }
}

TEST(XpressHuffman, MatchesReachBackAcrossBlockBoundaries) {
  // 40000 random bytes repeated: from the second block on, every byte is only available as a
  // match into the block before, so the data compresses only if those matches decode.
  const Buffer pattern = randomBytes(40000, 7);
  Buffer data;
  while (data.size() < 5 * blockOutputSize) data.insert(data.end(), pattern.begin(), pattern.end());
  const Buffer compressed = testing::xpressCompress(data);
  // Storing the random pattern once costs about its own size; allowing only 10000 extra bytes
  // rules out a second literal copy.
  EXPECT_LT(compressed.size(), pattern.size() + 10000);
  const Buffer decoded = decodeOrFail(compressed, data.size());
  EXPECT_TRUE(decoded == data);
}

TEST(XpressHuffman, StopsAtTheEndOfDataSymbolWhenTheOutputIsLarger) {
  const std::string text = "end of data comes before the output is full";
  const Buffer compressed = testing::xpressCompress(Buffer(text.begin(), text.end()));
  DecodeResult result;
  // The buffer is far larger than the text, so finishing ok with exactly the text shows decoding
  // stopped at the end-of-data symbol rather than at a full buffer.
  const Buffer decoded = decodeOrFail(compressed, 4096, &result);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);

  // Without the symbol the input simply runs out.
  const Buffer bare = testing::xpressCompress(Buffer(text.begin(), text.end()), {.endOfData = false});
  decodeOrFail(bare, 4096, &result);
  EXPECT_EQ(result.status, DecodeStatus::truncated);
}

TEST(XpressHuffman, RefusesDamagedHeadersAndMatches) {
  const Buffer data = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'};
  const Buffer good = testing::xpressCompress(data);

  struct Case {
    const char* name;
    Buffer input;
    DecodeStatus expected;
  };
  std::vector<Case> cases;
  cases.push_back({"no input", {}, DecodeStatus::truncated});
  cases.push_back({"half a length table", Buffer(good.begin(), good.begin() + 100), DecodeStatus::truncated});
  // 300 zero bytes give every symbol a code length of zero, so no symbol can be decoded.
  cases.push_back({"no code at all", Buffer(300, 0), DecodeStatus::badLengthTable});
  {
    Buffer over = good;
    over[0] = 0x11;  // symbols 0 and 1 of length 1 on top of the others: over-subscribed
    cases.push_back({"over-subscribed code", over, DecodeStatus::badLengthTable});
  }
  {
    // Symbols 'a' (length 1) and 256 + 0x10 (length 1): a match of offset 2 as the first symbol.
    Buffer early(256 + 4, 0);
    // Each table byte packs two 4-bit lengths, the odd symbol in the high nibble: 'a' is 97, so
    // 0x10 at byte 48 gives it length 1, and symbol 272 is even, so 0x01 at byte 136 does the same
    // for it.
    early['a' / 2] = 0x10;
    early[(256 + 0x10) / 2] = 0x01;
    // The comment on the next line reads bytes 256 and 257 as one 16-bit little-endian word,
    // 0x8000, whose first bit is its top bit.
    early[256] = 0x00;
    early[257] = 0x80;  // first bit 1: the match
    cases.push_back({"match before the start", early, DecodeStatus::badMatch});
  }
  {
    // A length escape whose 16-bit form is below 15: symbols 'a' and 256 + 15 (offset 1).
    Buffer escape(256, 0);
    escape['a' / 2] = 0x10;
    escape[(256 + 15) / 2] = 0x10;
    // bits: 0 ('a'), 1 (match); then the bytes 255, 3, 0 after the two words
    escape.insert(escape.end(), {0x00, 0x40, 0x00, 0x00, 255, 3, 0});
    cases.push_back({"short 16-bit length", escape, DecodeStatus::badMatch});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every input is decoded into a buffer of the 12 data bytes, and only the returned status is
    // compared.
    Buffer out(data.size());
    EXPECT_EQ(decompress(c.input, out).status, c.expected);
  }
}

TEST(XpressHuffman, DamagedCorpusDataFailsCleanlyOrDecodesTheSame) {
  KORVANE_REQUIRE_CORPUS();
  const auto files = compressedPrefetchFiles();
  ASSERT_FALSE(files.empty());
  // The fixed seed makes the damaged positions and values the same on every run.
  std::mt19937 random(42);
  // Only every seventh file in sorted order is damaged, which keeps the run short.
  for (std::size_t f = 0; f < files.size(); f += 7) {
    SCOPED_TRACE(files[f].string());
    const Buffer file = testing::readFileBytes(files[f]);
    const std::span<const std::uint8_t> input = std::span(file).subspan(8);
    const std::uint32_t size = le32(file, 4);
    const Buffer whole = decodeOrFail(input, size);

    // Every cut of the input either fails or still decodes to the same bytes (only padding
    // past the last bit was lost).
    for (std::size_t cut = 0; cut < input.size(); cut += 1 + input.size() / 100) {
      DecodeResult result;
      const Buffer decoded = decodeOrFail(input.first(cut), size, &result);
      if (result.ok()) {
        EXPECT_TRUE(decoded == whole) << "cut at " << cut;
      }
    }
    // Each of the last 8 cuts is tried in turn, where a cut may remove only trailing padding;
    // inputs of 8 bytes or fewer start from 0.
    for (std::size_t cut = input.size() > 8 ? input.size() - 8 : 0; cut < input.size(); ++cut) {
      DecodeResult result;
      const Buffer decoded = decodeOrFail(input.first(cut), size, &result);
      if (result.ok()) {
        EXPECT_TRUE(decoded == whole) << "cut at " << cut;
      }
    }
    // Flipped bytes: anything may come out, but nothing is read or written out of bounds.
    for (int trial = 0; trial < 50; ++trial) {
      Buffer damaged(input.begin(), input.end());
      // XOR with a value from 1 to 255 always changes the byte, though the same position may be
      // hit more than once.
      for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
      Buffer out(size);
      const auto result = decompress(damaged, out);
      // Any status is accepted; only the written count must stay within the buffer.
      EXPECT_LE(result.written, out.size());
    }
  }
}

}  // namespace
}  // namespace korvane::formats::xpress
