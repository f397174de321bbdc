// Xpress Huffman: arbitrary input decodes without reading or writing outside its buffers, in
// bounded time; and whatever the test encoder writes decodes back to the same bytes.
// The first byte chooses the mode, the next three the output size.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "formats/xpress/XpressHuffman.h"
#include "testlib/XpressEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t outputSize = (data[1] | (data[2] << 8) | (std::size_t{data[3]} << 16)) % (1u << 20);
  const std::span<const std::uint8_t> input(data + 4, size - 4);
  if (data[0] & 1) {
    const auto compressed = korvane::testing::xpressCompress(input, {.chainDepth = static_cast<unsigned>(data[0] >> 4)});
    std::vector<std::uint8_t> out(input.size());
    const auto result = korvane::formats::xpress::decompress(compressed, out);
    if (!result.ok() || result.written != input.size() || !std::equal(out.begin(), out.end(), input.begin())) std::abort();
    return 0;
  }
  std::vector<std::uint8_t> out(outputSize);
  const auto result = korvane::formats::xpress::decompress(input, out);
  if (result.written > out.size()) std::abort();
  return 0;
}
