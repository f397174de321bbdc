#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "formats/evtx/Checksum.h"

namespace korvane::formats::evtx {
namespace {

// The CRC-32 bit by bit, as its definition reads.
std::uint32_t bitwiseCrc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// Every length up to a few hundred bytes (short tails, whole 16- and 64-byte blocks and what
// follows them), at unaligned starts, from a fresh start and continuing another CRC, and the
// sizes of a chunk's parts; the value of a known text besides.
TEST(Checksum, EqualsTheBitwiseCrcAtEveryLengthAndStart) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(65536 + 16);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {384u, 512u, 4096u, 65024u, 65536u}) lengths.push_back(n);
  for (std::size_t n : lengths)
    for (std::size_t start : {0u, 1u, 5u, 8u, 13u})
      for (std::uint32_t previous : {0u, 0x12345678u}) {
        SCOPED_TRACE(::testing::Message() << "length " << n << " start " << start << " previous " << previous);
        ASSERT_EQ(crc32(ByteView(bytes.data() + start, n), previous), bitwiseCrc32(bytes.data() + start, n, previous));
      }
  const char text[] = "123456789";
  EXPECT_EQ(crc32(ByteView(reinterpret_cast<const std::uint8_t*>(text), 9)), 0xCBF43926u);
}

}  // namespace
}  // namespace korvane::formats::evtx
