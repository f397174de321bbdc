#pragma once
// An event record inside a chunk: "**\0\0", its size, its identifier, the time it was written,
// its binary XML, and the size again at its end.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/Types.h"
#include "formats/common/ByteView.h"

namespace korvane::formats::evtx {

inline constexpr std::size_t kRecordHeaderSize = 24;

struct RecordHeader {
  std::uint32_t size = 0;
  std::uint64_t id = 0;
  FileTime written = 0;
  // The copy of the size at the record's end; a record whose copy was lost (a write cut short)
  // can still be whole.
  bool sizeCopyMatches = false;
};

// True when the record signature is at `offset` of the chunk.
bool hasRecordSignature(ByteView chunk, std::size_t offset);
// The record at `offset` of the chunk when its signature is there, its size is plausible and it
// lies inside the chunk; nothing otherwise.
std::optional<RecordHeader> readRecordHeader(ByteView chunk, std::size_t offset);

}  // namespace korvane::formats::evtx
