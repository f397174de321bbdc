#pragma once
// The classic event log file (.Evt, Windows NT to 2003): a 48-byte header, then a ring of
// EVENTLOGRECORDs that wraps from the end of the file back to just after the header, closed by
// an end-of-file record. A dirty log (not closed cleanly) has a stale header; its end-of-file
// record then says where the ring starts and ends.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/common/ByteView.h"

namespace korvane::formats::evt {

inline constexpr std::size_t kFileHeaderSize = 0x30;
inline constexpr std::size_t kEndOfFileRecordSize = 0x28;

namespace file_flags {
inline constexpr std::uint32_t dirty = 0x1;
inline constexpr std::uint32_t wrapped = 0x2;
inline constexpr std::uint32_t logFull = 0x4;
inline constexpr std::uint32_t archive = 0x8;
}  // namespace file_flags

struct FileHeader {
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t startOffset = 0;  // the oldest record
  std::uint32_t endOffset = 0;    // the end-of-file record
  std::uint32_t currentRecordNumber = 0;
  std::uint32_t oldestRecordNumber = 0;
  std::uint32_t maxSize = 0;
  std::uint32_t flags = 0;
  std::uint32_t retention = 0;
};

struct EndOfFileRecord {
  std::uint32_t beginRecord = 0;
  std::uint32_t endRecord = 0;
  std::uint32_t currentRecordNumber = 0;
  std::uint32_t oldestRecordNumber = 0;
};

// Nothing when the sizes or the "LfLe" signature are wrong.
std::optional<FileHeader> readFileHeader(ByteView file);
// The end-of-file record at `offset`, when its sizes and signature bytes are there (it lies in
// one piece: the log wraps before it rather than splitting it).
std::optional<EndOfFileRecord> readEndOfFileRecord(ByteView file, std::size_t offset);
// The offset of the first end-of-file record found, scanning the file's DWORDs.
std::optional<std::size_t> findEndOfFileRecord(ByteView file);

}  // namespace korvane::formats::evt
