/*
 * Adapts the project's own Xpress Huffman decoder to the Decompressor interface.
 */
#include "platform/image/ImageDecompressor.h"

#include "formats/xpress/XpressHuffman.h"

namespace korvane::platform::image {

bool ImageDecompressor::decompressXpressHuffman(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                                std::size_t& written) {
  const auto result = formats::xpress::decompress(input, output);
  // On failure `written` keeps whatever the caller put there, so callers test the result before
  // reading it.
  if (!result.ok()) return false;
  written = result.written;
  return true;
}

}  // namespace korvane::platform::image
