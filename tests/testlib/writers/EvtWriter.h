#pragma once
// Writes classic event log files (.Evt, Windows NT to XP and 2003): the 0x30-byte header,
// EVENTLOGRECORD records and the 0x28-byte end-of-file record; optionally wrapped (the ring
// holds the oldest record in its middle and records cross the end of the file back to 0x30, or
// filler takes the room left at the end), and dirty (the header left as it was before the last
// records were written).
//
//   EvtLog log;
//   log.records.push_back({.timeGenerated = ft, .eventId = 6005, .eventType = 4,
//                          .source = u"EventLog", .computer = u"PC"});
//   std::vector<std::uint8_t> bytes = writeEvt(log);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testlib/writers/Bytes.h"

namespace korvane::testing {

struct EvtRecord {
  std::uint32_t recordNumber = 0;   // 0: numbered on from the log's first record number
  std::uint64_t timeGenerated = 0;  // UTC FILETIME; stored as whole seconds since 1970
  std::uint64_t timeWritten = 0;    // 0: the same as timeGenerated
  std::uint32_t eventId = 0;        // qualifiers (severity, facility) in the upper 16 bits
  std::uint16_t eventType = 4;      // EVENTLOG_INFORMATION_TYPE
  std::uint16_t category = 0;
  std::u16string source;
  std::u16string computer;
  std::string userSid;  // "S-1-5-18"; empty: none
  std::vector<std::u16string> strings;
  Bytes data;
};

struct EvtLog {
  std::vector<EvtRecord> records;  // oldest first
  std::uint32_t firstRecordNumber = 1;
  // The file's size; 0 makes it just large enough. A wrapped log needs it.
  std::uint32_t maxFileSize = 0;
  // Wrapped: the oldest record starts at `wrapOffset` and the records run on around the end
  // of the file back to offset 0x30.
  bool wrapped = false;
  std::uint32_t wrapOffset = 0;
  // Before a record, when fewer than this many bytes are left before the end of the file, they
  // are filled with 0x00000027 DWORDs and the record starts at 0x30 instead of being split.
  std::uint32_t fillerBelow = 0;
  // Dirty: the header carries the dirty flag and describes only the first `headerRecords`
  // records (its end-of-file offset and next record number are stale); the end-of-file record
  // is right.
  bool dirty = false;
  std::size_t headerRecords = 0;
  bool archive = false;
  std::uint32_t retention = 0;
};

inline constexpr std::uint32_t kEvtHeaderSize = 0x30;
inline constexpr std::uint32_t kEvtEndOfFileSize = 0x28;

// One EVENTLOGRECORD as Windows publishes it and .Evt files store it.
Bytes evtRecordBytes(const EvtRecord& record, std::uint32_t recordNumber);
// The whole file, and where each record starts in it. Throws std::length_error when the records
// do not fit `maxFileSize`.
Bytes writeEvt(const EvtLog& log, std::vector<std::size_t>* recordOffsets = nullptr);

// Seconds since 1970 of a FILETIME, as .Evt records store times.
std::uint32_t unixSeconds(std::uint64_t fileTime);

}  // namespace korvane::testing
