/*
 * A seeded 64-bit hash: the seed splits into a low and a high 32-bit half, each whole 4-byte word
 * of input is added into the low half and stirred by mix, then the leftover bytes with a 0x80 pad
 * form one last word, followed by two final mix rounds, and the halves are rejoined high over low.
 */
#include "formats/regf/Marvin32.h"

namespace korvane::formats::regf {
namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void mix(std::uint32_t& lo, std::uint32_t& hi) {
  hi ^= lo;
  lo = rotl(lo, 20) + hi;
  hi = rotl(hi, 9) ^ lo;
  lo = rotl(lo, 27) + hi;
  hi = rotl(hi, 19);
}

}  // namespace

std::uint64_t marvin32(ByteView bytes, std::uint64_t seed) {
  std::uint32_t lo = static_cast<std::uint32_t>(seed);
  std::uint32_t hi = static_cast<std::uint32_t>(seed >> 32);
  const std::uint8_t* p = bytes.data();
  std::size_t length = bytes.size();
  for (; length >= 4; p += 4, length -= 4) {
    // The cast on p[3] keeps the shift by 24 unsigned, so bytes of 0x80 and above cannot push into
    // the int sign bit.
    lo += static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
    mix(lo, hi);
  }
  // The tail, padded with a single 0x80 byte.
  std::uint32_t last = 0x80;
  // Builds the tail from its last byte down, so the pad lands just above the leftover bytes; for
  // example, tail bytes 0x11 0x22 give 0x802211, and no tail gives 0x80.
  for (std::size_t i = length; i-- > 0;) last = (last << 8) | p[i];
  lo += last;
  mix(lo, hi);
  mix(lo, hi);
  return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

}  // namespace korvane::formats::regf
