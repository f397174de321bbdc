#pragma once
// Little-endian byte building shared by the artifact writers: appending integers and UTF-16
// text, patching fields once their values are known, CRC-32, GUIDs and SIDs from their text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::testing {

using Bytes = std::vector<std::uint8_t>;
using GuidBytes = std::array<std::uint8_t, 16>;

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(std::size_t size) : bytes_(size, 0) {}

  ByteWriter& u8(std::uint8_t value);
  ByteWriter& u16(std::uint16_t value);
  ByteWriter& u32(std::uint32_t value);
  ByteWriter& u64(std::uint64_t value);
  ByteWriter& raw(std::span<const std::uint8_t> data);
  ByteWriter& raw(std::string_view ascii);
  // UTF-16LE code units, followed by a NUL when `terminate` is true.
  ByteWriter& utf16(std::u16string_view text, bool terminate = false);
  ByteWriter& zeros(std::size_t count);
  // Zero bytes up to the next multiple of `alignment`.
  ByteWriter& align(std::size_t alignment);

  void put16(std::size_t at, std::uint16_t value);
  void put32(std::size_t at, std::uint32_t value);
  void put64(std::size_t at, std::uint64_t value);

  std::size_t size() const { return bytes_.size(); }
  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Little-endian fields written over bytes already there.
void put16(Bytes& bytes, std::size_t at, std::uint16_t value);
void put32(Bytes& bytes, std::size_t at, std::uint32_t value);
void put64(Bytes& bytes, std::size_t at, std::uint64_t value);

// CRC-32 as zlib and RFC 1952 compute it (reflected 0xEDB88320, initial and final inversion).
std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t previous = 0);

// "{00112233-4455-6677-8899-AABBCCDDEEFF}" (braces optional) in the GUID's stored order: the
// first three groups little-endian, the last two as written. Throws std::invalid_argument.
GuidBytes guidFromText(std::string_view text);
// The binary form of a SID written as "S-1-5-21-...". Throws std::invalid_argument.
Bytes sidFromText(std::string_view text);

// UTF-16 of ASCII or UTF-8 text, for tests that build their data from literals.
std::u16string u16(std::string_view utf8);

}  // namespace korvane::testing
