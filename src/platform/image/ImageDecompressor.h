#pragma once
// Xpress Huffman decompression offline: the project's own decoder.

#include "platform/Decompressor.h"

namespace korvane::platform::image {

class ImageDecompressor final : public Decompressor {
 public:
  bool decompressXpressHuffman(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                               std::size_t& written) override;
};

}  // namespace korvane::platform::image
