#pragma once
// The base block: the first 4096 bytes of a hive file (and the first sector of its logs).

#include <cstdint>
#include <optional>
#include <string>

#include "base/Types.h"
#include "formats/common/ByteView.h"

namespace korvane::formats::regf {

inline constexpr std::size_t baseBlockSize = 4096;
// Transaction logs keep only the first sector of the base block.
inline constexpr std::size_t logBaseBlockSize = 512;
// The checksum covers the bytes before it.
inline constexpr std::size_t checksumOffset = 508;

namespace file_type {
inline constexpr std::uint32_t primary = 0;
inline constexpr std::uint32_t oldLog = 1;
inline constexpr std::uint32_t veryOldLog = 2;  // the old log format under another number
inline constexpr std::uint32_t newLog = 6;
}  // namespace file_type

struct BaseBlock {
  std::uint32_t primarySequence = 0;
  std::uint32_t secondarySequence = 0;
  FileTime lastWritten = 0;
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t fileType = 0;
  std::uint32_t fileFormat = 0;
  std::uint32_t rootCell = 0;
  std::uint32_t hiveBinsSize = 0;
  std::uint32_t clusteringFactor = 0;
  std::uint32_t flags = 0;
  std::u16string fileName;  // the debugging name Windows stores (up to 32 characters)
  std::uint32_t storedChecksum = 0;
  bool checksumValid = false;

  // The sequence numbers agree and the checksum holds: the last write completed.
  bool clean() const { return checksumValid && primarySequence == secondarySequence; }
};

// The XOR-32 checksum of the first 508 bytes as Windows computes it (0 becomes 1, all ones
// becomes 0xFFFFFFFE). Nothing when fewer than 508 bytes are given.
std::optional<std::uint32_t> baseBlockChecksum(ByteView bytes);

// The fields of a base block at the start of `bytes` (at least its first 512 bytes), or nothing
// when the signature "regf" is missing or the bytes are too few.
std::optional<BaseBlock> readBaseBlock(ByteView bytes);

}  // namespace korvane::formats::regf
