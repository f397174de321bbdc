#pragma once
// The EVTX file header: the first 4096 bytes of the file, of which the first 128 are used.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/common/ByteView.h"

namespace korvane::formats::evtx {

inline constexpr std::size_t kFileHeaderBlockSize = 4096;
inline constexpr std::size_t kChunkSize = 65536;

struct FileHeader {
  std::uint64_t firstChunk = 0;
  std::uint64_t lastChunk = 0;
  std::uint64_t nextRecordId = 0;
  std::uint16_t minorVersion = 0;
  std::uint16_t majorVersion = 0;
  // Often stale: the log service updates it lazily, and copies taken from a live system lag.
  std::uint16_t chunkCount = 0;
  std::uint32_t flags = 0;
  bool checksumValid = false;

  bool dirty() const { return (flags & 0x1) != 0; }
  bool full() const { return (flags & 0x2) != 0; }
};

// True when `file` starts with the "ElfFile\0" signature.
bool hasFileSignature(ByteView file);
// The header, or nothing when the signature is missing or the header is cut short.
std::optional<FileHeader> readFileHeader(ByteView file);

}  // namespace korvane::formats::evtx
