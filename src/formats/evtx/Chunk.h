#pragma once
// A 64 KiB chunk: "ElfChnk\0", a 512-byte header (record numbers, the free-space offset, two
// checksums, the string and template hash tables), then records from offset 512. Every offset
// inside the chunk's binary XML (names, template definitions) counts from the chunk's start.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/common/ByteView.h"

namespace korvane::formats::evtx {

inline constexpr std::size_t kChunkHeaderSize = 512;

struct ChunkHeader {
  std::uint64_t firstRecordNumber = 0;
  std::uint64_t lastRecordNumber = 0;
  std::uint64_t firstRecordId = 0;
  std::uint64_t lastRecordId = 0;
  std::uint32_t lastRecordOffset = 0;
  std::uint32_t freeSpaceOffset = 0;
  std::uint32_t recordsChecksum = 0;
  std::uint32_t flags = 0;
  std::uint32_t headerChecksum = 0;
};

// True when the chunk signature is at the start of `chunk`.
bool hasChunkSignature(ByteView chunk);
// The header of a chunk that carries the signature and is at least 512 bytes long.
std::optional<ChunkHeader> readChunkHeader(ByteView chunk);

// The header checksum covers bytes 0-119 and 128-511.
bool chunkHeaderChecksumValid(ByteView chunk, const ChunkHeader& header);
// The records checksum covers the records, from 512 up to the free-space offset.
bool chunkRecordsChecksumValid(ByteView chunk, const ChunkHeader& header);

}  // namespace korvane::formats::evtx
