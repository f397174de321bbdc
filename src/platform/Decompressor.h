#pragma once
// Xpress Huffman decompression (compression format 4).

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvane::platform {

class Decompressor {
 public:
  virtual ~Decompressor() = default;
  // RtlDecompressBufferEx(COMPRESSION_FORMAT_XPRESS_HUFF): true with `written` set when `input`
  // decoded into `output`; false when the data is damaged or no decompressor exists.
  virtual bool decompressXpressHuffman(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                       std::size_t& written) = 0;
};

}  // namespace korvane::platform
