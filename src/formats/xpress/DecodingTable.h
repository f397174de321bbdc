#pragma once
// The lookup table of one Xpress Huffman block: the block's 512 code lengths (4 bits each, in
// the block's first 256 bytes) turned into a canonical prefix code, decoded by indexing with
// the next bits of the stream.

#include <array>
#include <cstdint>
#include <span>

namespace korvane::formats::xpress {

inline constexpr unsigned symbolCount = 512;
inline constexpr unsigned maxCodeLength = 15;
// The packed code lengths at the start of every block.
inline constexpr std::size_t lengthTableBytes = symbolCount / 2;

class DecodingTable {
 public:
  // Codes of up to this many bits are found with one look-up; longer ones with two.
  static constexpr unsigned primaryBits = 11;

  // Builds the table from the 256 packed length bytes (low nibble: even symbol, high nibble:
  // odd symbol; 0 means the symbol is absent). False when the lengths do not form a complete
  // prefix code (over- or under-subscribed, or no symbol at all): such a block is damaged.
  bool build(std::span<const std::uint8_t, lengthTableBytes> packedLengths);

  // The symbol whose code starts the 32 bits `bits` (most significant bit first), with its
  // code length in `length`.
  unsigned decode(std::uint32_t bits, unsigned& length) const {
    std::uint32_t entry = primary_[bits >> (32 - primaryBits)];
    if (entry & subtableFlag) [[unlikely]]
      entry = secondary_[(entry & 0xFFFF) + ((bits >> (32 - maxCodeLength)) & (secondarySpan - 1))];
    length = entry >> 16;
    return entry & 0xFFFF;
  }

 private:
  static constexpr unsigned secondaryBits = maxCodeLength - primaryBits;
  static constexpr unsigned secondarySpan = 1u << secondaryBits;
  static constexpr std::uint32_t subtableFlag = 0x80000000u;

  // Entries: symbol in the low 16 bits, code length in bits 16..23; or, with subtableFlag,
  // the start of a secondary table indexed by the code's remaining bits.
  std::array<std::uint32_t, 1u << primaryBits> primary_{};
  // At most one secondary table per symbol with a long code.
  std::array<std::uint32_t, symbolCount * secondarySpan> secondary_{};
};

}  // namespace korvane::formats::xpress
