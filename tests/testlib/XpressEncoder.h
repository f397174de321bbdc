#pragma once
// A small Xpress Huffman writer for tests and fixtures: greedy LZ77 matches (hash chains,
// offsets up to 65535, so matches reach back into earlier blocks) and one length-limited
// canonical Huffman code per 64 KiB block. Its output is what Windows' decompressor and
// formats/xpress read; it is not tuned for ratio or speed.

#include <cstdint>
#include <span>
#include <vector>

namespace korvane::testing {

struct XpressEncoderOptions {
  // Longest hash chain walked per position; 0 writes literals only.
  unsigned chainDepth = 32;
  // Writes the end-of-data symbol after the last byte.
  bool endOfData = true;
};

std::vector<std::uint8_t> xpressCompress(std::span<const std::uint8_t> data, const XpressEncoderOptions& options = {});

// A compressed prefetch file as Windows 10 writes it: "MAM\x04", the size of `data`, then the
// compressed data.
std::vector<std::uint8_t> mamCompress(std::span<const std::uint8_t> data);

}  // namespace korvane::testing
