#pragma once
// Xpress Huffman ("LZ77+Huffman", compression format 4 of the Windows compression functions):
// the output is made in blocks of 65536 bytes; each block's input starts with 256 bytes of
// code lengths for 512 symbols (256 literals and 256 match headers), followed by a bit stream
// read as 16-bit little-endian words, most significant bit first. Long match lengths are
// stored as whole bytes between those words. A match may copy from any earlier output, also
// from earlier blocks (offsets up to 65535).

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvane::formats::xpress {

inline constexpr std::size_t blockOutputSize = 65536;

enum class DecodeStatus {
  ok,              // the output is full, or the stream's end-of-data symbol came first
  truncated,       // the input ended before the output was full
  badLengthTable,  // a block's code lengths do not form a complete prefix code
  badMatch,        // a match reaches before the start of the output, or its length is malformed
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::ok;
  // Bytes written to the output, also when the input was damaged (the contents are then
  // meaningless past the damage).
  std::size_t written = 0;
  bool ok() const { return status == DecodeStatus::ok; }
};

// Decodes `input` into `output` until the output is full. Reads and writes nothing outside the
// two spans and runs in time linear in their sizes, whatever the input holds.
DecodeResult decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// The most output that `inputSize` bytes of valid data can produce; callers refuse a stated
// decompressed size above it instead of allocating it.
std::uint64_t maxDecodedSize(std::uint64_t inputSize);

}  // namespace korvane::formats::xpress
