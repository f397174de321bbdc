/*
 * Reads a record header at a chunk offset: signature, size, identifier and write time, then
 * compares the size copy at the record's end.
 */
#include "formats/evtx/Record.h"

namespace korvane::formats::evtx {

bool hasRecordSignature(ByteView chunk, std::size_t offset) {
  static constexpr std::uint8_t signature[4] = {0x2A, 0x2A, 0x00, 0x00};
  return chunk.matches(offset, signature);
}

std::optional<RecordHeader> readRecordHeader(ByteView chunk, std::size_t offset) {
  if (!hasRecordSignature(chunk, offset)) return std::nullopt;
  ByteCursor c(chunk, offset + 4);
  RecordHeader h;
  h.size = c.u32();
  h.id = c.u64();
  h.written = c.u64();
  // A size below 28 (the 24-byte header plus the 4-byte copy) or one that runs past the chunk
  // rejects the record.
  if (!c.ok() || h.size < kRecordHeaderSize + 4 || !chunk.has(offset, h.size)) return std::nullopt;
  // A mismatched copy is recorded but does not reject the record.
  h.sizeCopyMatches = chunk.u32(offset + h.size - 4) == h.size;
  return h;
}

}  // namespace korvane::formats::evtx
