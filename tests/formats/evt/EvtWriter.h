/*
 * classicRecord builds one record's bytes through appendEventLogRecord; unlike EvtReaderTest's
 * helper, its times are plain seconds. evtFile lays those records into a zeroed file of the
 * layout's size. Its write position jumps back to just past the 0x30-byte header whenever it
 * reaches the file end. The end-of-file record follows the last record, and the header is written
 * last, because it needs the first and last record numbers and the end offset. Tests that damage
 * records can ask for each record's start.
 */
#pragma once
// Writes small classic .Evt files for tests: records laid into the ring from a chosen offset,
// split by the end of the file where they meet it, then the end-of-file record.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/evt/EventLogRecord.h"

namespace korvane::testing::evt {

using ByteVector = std::vector<std::uint8_t>;

// Strings are stored back to back, each followed by a NUL unit, with stringCount giving how many.
// Both times are 1,000,000,000 plus the record number.
inline ByteVector classicRecord(std::uint32_t number, std::u16string source, std::vector<std::u16string> strings,
                                std::uint32_t eventId = 7036, std::uint16_t eventType = 4) {
  std::u16string joined;
  for (const auto& s : strings) {
    joined += s;
    joined += u'\0';
  }
  korvane::formats::evt::EventLogRecordParts parts;
  parts.recordNumber = number;
  parts.timeGenerated = 1000000000u + number;
  parts.timeWritten = 1000000000u + number;
  parts.eventId = eventId;
  parts.eventType = eventType;
  parts.sourceName = source;
  parts.computerName = u"WKS";
  parts.strings = joined;
  parts.stringCount = static_cast<std::uint16_t>(strings.size());
  ByteVector out;
  korvane::formats::evt::appendEventLogRecord(parts, out);
  return out;
}

// Positions are byte offsets in the file; the ring is everything after the 0x30-byte header.
struct EvtLayout {
  std::size_t fileSize = 4096;
  std::size_t start = 0x30;          // where the oldest record goes
  std::size_t fillerBelow = 0;       // room at the end of the file under which filler is written
  bool dirty = false;                // the header keeps `staleStart` / `staleEnd`
  std::uint32_t staleStart = 0x30;
  std::uint32_t staleEnd = 0x30;
};

// Little-endian, into bytes that already exist.
inline void put32(ByteVector& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The file, and where each record starts.
inline ByteVector evtFile(const std::vector<ByteVector>& records, const EvtLayout& layout,
                          std::vector<std::size_t>* offsets = nullptr) {
  ByteVector file(layout.fileSize, 0);
  const std::size_t ring = layout.fileSize - 0x30;
  std::size_t pos = layout.start;
  bool wrapped = false;
  // Writes byte by byte so a record meeting the file end continues right after the header, and
  // marks the log as wrapped.
  auto write = [&](const ByteVector& bytes) {
    for (std::uint8_t b : bytes) {
      file[pos++] = b;
      if (pos == layout.fileSize) {
        pos = 0x30;
        wrapped = true;
      }
    }
  };
  // If fewer than need bytes remain, fills to the end with filler words and restarts after the
  // header. With need 0 it never fills.
  auto fillIfShort = [&](std::size_t need) {
    if (layout.fileSize - pos < need) {
      while (pos < layout.fileSize) {
        put32(file, pos, 0x27);
        pos += 4;
      }
      pos = 0x30;
      wrapped = true;
    }
  };
  std::uint32_t first = 0, last = 0;
  for (const ByteVector& r : records) {
    // For example, with a 1024-byte file, start 824 and fillerBelow 160, the first record still
    // goes at 824 because 200 bytes remain. Filler comes only once fewer than 160 bytes are left.
    fillIfShort(layout.fillerBelow);
    if (offsets) offsets->push_back(pos);
    write(r);
    // The record number sits little-endian at bytes 8 to 11 of each record.
    const std::uint32_t number = r[8] | r[9] << 8 | r[10] << 16 | static_cast<std::uint32_t>(r[11]) << 24;
    if (first == 0) first = number;
    last = number;
  }
  (void)ring;
  // The 0x28-byte end-of-file record is never split: if it does not fit before the end, it goes
  // after the header.
  fillIfShort(0x28);
  const std::size_t eof = pos;
  ByteVector e(0x28, 0);
  put32(e, 0, 0x28);
  put32(e, 4, 0x11111111);
  put32(e, 8, 0x22222222);
  put32(e, 12, 0x33333333);
  put32(e, 16, 0x44444444);
  // Words 20 to 32 give the oldest record's offset, this record's own offset, the next record
  // number and the first number; the words before them are fixed.
  put32(e, 20, static_cast<std::uint32_t>(layout.start));
  put32(e, 24, static_cast<std::uint32_t>(eof));
  put32(e, 28, last + 1);
  put32(e, 32, first);
  put32(e, 36, 0x28);
  write(e);

  // Word 4 is the oldest record's offset and word 5 the end-of-file record's offset. A dirty
  // layout substitutes its stale pair for both. Words 6 and 7 are the next and first record
  // numbers, and word 8 is the file size.
  const std::uint32_t header[12] = {0x30,
                                    0x654C664C,
                                    1,
                                    1,
                                    layout.dirty ? layout.staleStart : static_cast<std::uint32_t>(layout.start),
                                    layout.dirty ? layout.staleEnd : static_cast<std::uint32_t>(eof),
                                    last + 1,
                                    first,
                                    static_cast<std::uint32_t>(layout.fileSize),
                                    (layout.dirty ? 1u : 0u) | (wrapped ? 2u : 0u),
                                    0,
                                    0x30};
  for (int i = 0; i < 12; ++i) put32(file, 4 * static_cast<std::size_t>(i), header[i]);
  return file;
}

}  // namespace korvane::testing::evt
