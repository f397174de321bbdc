/*
 * Builds the two-level decoding table of one block from its packed code lengths. It counts the
 * codes of each length and rejects lengths that do not exactly fill the 15-bit code space. It then
 * assigns canonical codes. A short code's entry goes into every primary slot it covers; a long
 * code's entry goes into a secondary table shared by all long codes with the same 11-bit prefix.
 */
#include "formats/xpress/DecodingTable.h"

namespace korvane::formats::xpress {

bool DecodingTable::build(std::span<const std::uint8_t, lengthTableBytes> packedLengths) {
  std::array<std::uint8_t, symbolCount> lengths{};
  std::array<unsigned, maxCodeLength + 1> count{};
  for (unsigned i = 0; i < lengthTableBytes; ++i) {
    lengths[2 * i] = packedLengths[i] & 0x0F;
    lengths[2 * i + 1] = packedLengths[i] >> 4;
    ++count[lengths[2 * i]];
    ++count[lengths[2 * i + 1]];
  }
  // Absent symbols (length 0) take no code space, and the canonical first codes below need
  // count[0] to be zero.
  count[0] = 0;

  // A usable code fills the code space exactly: every 15-bit pattern starts exactly one code.
  std::uint32_t filled = 0;
  // Example: two codes of length 1 give 2 × 2^14 = 2^15, a full code. A lone code of length 1
  // fills only half the space and is rejected, as is a table with no symbol at all.
  for (unsigned length = 1; length <= maxCodeLength; ++length) filled += count[length] << (maxCodeLength - length);
  if (filled != (1u << maxCodeLength)) return false;

  // Canonical codes: shorter codes first, and within one length in symbol order.
  std::array<std::uint32_t, maxCodeLength + 1> nextCode{};
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= maxCodeLength; ++length) {
    // The first code of each length is the previous length's first code plus that length's count,
    // doubled. For example, counts {1:1, 2:2} give first codes 0 and 10b.
    code = (code + count[length - 1]) << 1;
    nextCode[length] = code;
  }

  primary_.fill(0);
  std::uint32_t nextSecondary = 0;
  for (unsigned symbol = 0; symbol < symbolCount; ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const std::uint32_t symbolCode = nextCode[length]++;
    const std::uint32_t entry = symbol | (length << 16);
    if (length <= primaryBits) {
      // A code shorter than 11 bits fills all 2^(11-length) slots whose top bits equal it, so any
      // bits that follow it still find it.
      const std::uint32_t first = symbolCode << (primaryBits - length);
      const std::uint32_t span = 1u << (primaryBits - length);
      for (std::uint32_t i = 0; i < span; ++i) primary_[first + i] = entry;
      continue;
    }
    const std::uint32_t prefix = symbolCode >> (length - primaryBits);
    if ((primary_[prefix] & subtableFlag) == 0) {
      primary_[prefix] = subtableFlag | nextSecondary;
      nextSecondary += secondarySpan;
    }
    const std::uint32_t base = primary_[prefix] & 0xFFFF;
    const std::uint32_t low = symbolCode & ((1u << (length - primaryBits)) - 1);
    const std::uint32_t first = base + (low << (maxCodeLength - length));
    const std::uint32_t span = 1u << (maxCodeLength - length);
    for (std::uint32_t i = 0; i < span; ++i) secondary_[first + i] = entry;
  }
  return true;
}

}  // namespace korvane::formats::xpress
