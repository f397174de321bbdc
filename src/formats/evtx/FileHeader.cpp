/*
 * Recognizes an EVTX file by its eight-byte signature and reads the 128-byte header into a
 * FileHeader, recording whether the stored CRC32 matches.
 */
#include "formats/evtx/FileHeader.h"

#include "formats/evtx/Checksum.h"

namespace korvane::formats::evtx {

bool hasFileSignature(ByteView file) {
  static constexpr std::uint8_t signature[8] = {'E', 'l', 'f', 'F', 'i', 'l', 'e', 0};
  return file.matches(0, signature);
}

std::optional<FileHeader> readFileHeader(ByteView file) {
  if (!hasFileSignature(file) || !file.has(0, 128)) return std::nullopt;
  ByteCursor c(file, 8);
  FileHeader h;
  h.firstChunk = c.u64();
  h.lastChunk = c.u64();
  h.nextRecordId = c.u64();
  c.skip(4);  // header size (128)
  h.minorVersion = c.u16();
  h.majorVersion = c.u16();
  c.skip(2);  // header block size (4096)
  h.chunkCount = c.u16();
  c.seek(120);
  h.flags = c.u32();
  const std::uint32_t stored = c.u32();
  if (!c.ok()) return std::nullopt;
  // The checksum covers bytes 0 to 119 only; a mismatch is reported through checksumValid, and the
  // header is still returned.
  h.checksumValid = crc32(*file.sub(0, 120)) == stored;
  return h;
}

}  // namespace korvane::formats::evtx
