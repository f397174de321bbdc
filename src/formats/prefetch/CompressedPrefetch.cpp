/*
 * Turns a prefetch file into its uncompressed bytes: readMamHeader recognises the compressed form,
 * and uncompressedPrefetch either copies the input as it is or decodes it with Xpress Huffman into
 * a buffer sized by the header.
 */
#include "formats/prefetch/CompressedPrefetch.h"

#include "formats/xpress/XpressHuffman.h"

namespace korvane::formats::prefetch {

std::optional<MamHeader> readMamHeader(ByteView file) {
  static constexpr std::uint8_t signature[4] = {'M', 'A', 'M', 0x04};
  if (!file.matches(0, signature)) return std::nullopt;
  const auto size = file.u32(4);
  // Only a file too short for the size field is rejected here; a stated size of zero still yields
  // a header.
  if (!size) return std::nullopt;
  return MamHeader{*size, file.from(8)};
}

std::optional<std::vector<std::uint8_t>> uncompressedPrefetch(ByteView file) {
  const auto header = readMamHeader(file);
  if (!header) return std::vector<std::uint8_t>(file.data(), file.data() + file.size());
  // Checked before the output buffer is allocated, so the stated size is bounded by what
  // maxDecodedSize allows for the compressed length.
  if (header->uncompressedSize > xpress::maxDecodedSize(header->compressed.size())) return std::nullopt;
  std::vector<std::uint8_t> data(header->uncompressedSize);
  const auto result = xpress::decompress(header->compressed.bytes(), data);
  if (!result.ok()) return std::nullopt;
  // The decoder may write fewer bytes than stated, and the result is cut to what was written.
  data.resize(result.written);
  return data;
}

}  // namespace korvane::formats::prefetch
