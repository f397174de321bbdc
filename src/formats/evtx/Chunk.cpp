/*
 * Checks the chunk signature, reads the header fields at their fixed offsets, and verifies the two
 * CRC-32 checksums the header stores.
 */
#include "formats/evtx/Chunk.h"

#include "formats/evtx/Checksum.h"

namespace korvane::formats::evtx {

bool hasChunkSignature(ByteView chunk) {
  static constexpr std::uint8_t signature[8] = {'E', 'l', 'f', 'C', 'h', 'n', 'k', 0};
  return chunk.matches(0, signature);
}

std::optional<ChunkHeader> readChunkHeader(ByteView chunk) {
  // Checking the signature and the 512-byte size first means the cursor reads below stay inside
  // the view.
  if (!hasChunkSignature(chunk) || !chunk.has(0, kChunkHeaderSize)) return std::nullopt;
  ByteCursor c(chunk, 8);
  ChunkHeader h;
  h.firstRecordNumber = c.u64();
  h.lastRecordNumber = c.u64();
  h.firstRecordId = c.u64();
  h.lastRecordId = c.u64();
  c.skip(4);  // header size (128)
  h.lastRecordOffset = c.u32();
  h.freeSpaceOffset = c.u32();
  h.recordsChecksum = c.u32();
  // Bytes 56 to 119 are not read; flags sit at 120 and the header checksum at 124.
  c.seek(120);
  h.flags = c.u32();
  h.headerChecksum = c.u32();
  if (!c.ok()) return std::nullopt;
  return h;
}

bool chunkHeaderChecksumValid(ByteView chunk, const ChunkHeader& header) {
  if (!chunk.has(0, kChunkHeaderSize)) return false;
  // The CRC runs over 0-119 and then continues over 128-511, 504 bytes in all. It leaves out the
  // flags and the stored checksum.
  const std::uint32_t crc = crc32(*chunk.sub(128, kChunkHeaderSize - 128), crc32(*chunk.sub(0, 120)));
  return crc == header.headerChecksum;
}

bool chunkRecordsChecksumValid(ByteView chunk, const ChunkHeader& header) {
  // An offset below 512 would make the length below negative; an offset past the view's end cannot
  // be summed.
  if (header.freeSpaceOffset < kChunkHeaderSize || !chunk.has(0, header.freeSpaceOffset)) return false;
  return crc32(*chunk.sub(kChunkHeaderSize, header.freeSpaceOffset - kChunkHeaderSize)) == header.recordsChecksum;
}

}  // namespace korvane::formats::evtx
