#pragma once
// CRC-32 (the IEEE polynomial, as zlib computes it), which guards the file header, each chunk
// header and each chunk's records.

#include <cstdint>

#include "formats/common/ByteView.h"

namespace korvane::formats::evtx {

// The CRC-32 of `bytes`, continuing from `crc` (0 to start).
std::uint32_t crc32(ByteView bytes, std::uint32_t crc = 0);

}  // namespace korvane::formats::evtx
