/*
 * Reads the two fixed structures of a classic .Evt file: the 48-byte header at the file's start,
 * and the 40-byte end-of-file record that closes the ring of records. findEndOfFileRecord locates
 * that record by trying each DWORD-aligned offset with readEndOfFileRecord. EvtReader uses the
 * scan when the header is dirty or its end offset does not hold a valid record.
 */
#include "formats/evt/FileHeader.h"

#include "formats/evt/EventLogRecord.h"

namespace korvane::formats::evt {
namespace {

constexpr std::uint8_t kEndOfFileSignature[16] = {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22,
                                                  0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44};

}  // namespace

std::optional<FileHeader> readFileHeader(ByteView file) {
  ByteCursor c(file);
  // The twelve DWORDs are read without checking each one; c.ok() is tested once afterwards, so a
  // view shorter than 48 bytes gives nothing.
  const std::uint32_t size = c.u32();
  const std::uint32_t signature = c.u32();
  FileHeader h;
  h.majorVersion = c.u32();
  h.minorVersion = c.u32();
  h.startOffset = c.u32();
  h.endOffset = c.u32();
  h.currentRecordNumber = c.u32();
  h.oldestRecordNumber = c.u32();
  h.maxSize = c.u32();
  h.flags = c.u32();
  h.retention = c.u32();
  const std::uint32_t sizeAgain = c.u32();
  if (!c.ok() || size != kFileHeaderSize || sizeAgain != kFileHeaderSize || signature != kRecordSignature)
    return std::nullopt;
  return h;
}

std::optional<EndOfFileRecord> readEndOfFileRecord(ByteView file, std::size_t offset) {
  // The 40-byte record carries its size in both its first DWORD and its last (offset + 36), with
  // the 16 signature bytes at offset + 4 up to offset + 20.
  if (file.u32(offset) != kEndOfFileRecordSize || !file.matches(offset + 4, kEndOfFileSignature) ||
      file.u32(offset + 36) != kEndOfFileRecordSize)
    return std::nullopt;
  // The four fields fill offset + 20 to offset + 35, ending just before the trailing size.
  ByteCursor c(file, offset + 20);
  EndOfFileRecord r;
  r.beginRecord = c.u32();
  r.endRecord = c.u32();
  r.currentRecordNumber = c.u32();
  r.oldestRecordNumber = c.u32();
  if (!c.ok()) return std::nullopt;
  return r;
}

std::optional<std::size_t> findEndOfFileRecord(ByteView file) {
  // Only DWORD-aligned offsets after the header are tried, and only while a whole 40-byte record
  // still fits.
  for (std::size_t offset = kFileHeaderSize; offset + kEndOfFileRecordSize <= file.size(); offset += 4) {
    // Cheap test first: the signature's first DWORD.
    if (file.data()[offset + 4] != 0x11 || file.data()[offset] != kEndOfFileRecordSize) continue;
    if (readEndOfFileRecord(file, offset)) return offset;
  }
  return std::nullopt;
}

}  // namespace korvane::formats::evt
