#pragma once
// Compressed prefetch files (Windows 10 and later): "MAM" and the byte 4, the size of the
// uncompressed file, then the file compressed with Xpress Huffman.

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/common/ByteView.h"

namespace korvane::formats::prefetch {

struct MamHeader {
  std::uint32_t uncompressedSize = 0;
  ByteView compressed;  // everything after the 8-byte header
};

// The header when the file starts with exactly "MAM\x04" and holds the size field; any other
// start means the file is stored uncompressed.
std::optional<MamHeader> readMamHeader(ByteView file);

// The uncompressed prefetch file: decoded when `file` is compressed, copied otherwise. Nothing
// when the compressed data is damaged or states a size it could not hold.
std::optional<std::vector<std::uint8_t>> uncompressedPrefetch(ByteView file);

}  // namespace korvane::formats::prefetch
