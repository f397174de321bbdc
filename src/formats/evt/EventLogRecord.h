#pragma once
// The classic event record as Windows publishes it (EVENTLOGRECORD): a 56-byte fixed part, the
// source and computer names, the user SID (right after the names, unaligned), the insertion
// strings, the binary data, padding to a DWORD boundary and the length again. Classic .Evt files store records in
// exactly this layout; ReadEventLogW hands them over in it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/common/ByteView.h"

namespace korvane::formats::evt {

inline constexpr std::uint32_t kRecordSignature = 0x654C664C;  // "LfLe"
inline constexpr std::size_t kRecordFixedSize = 56;

// EventType values.
namespace event_type {
inline constexpr std::uint16_t success = 0x0000;
inline constexpr std::uint16_t error = 0x0001;
inline constexpr std::uint16_t warning = 0x0002;
inline constexpr std::uint16_t information = 0x0004;
inline constexpr std::uint16_t auditSuccess = 0x0008;
inline constexpr std::uint16_t auditFailure = 0x0010;
}  // namespace event_type

// What a record is made of.
struct EventLogRecordParts {
  std::uint32_t recordNumber = 0;
  std::uint32_t timeGenerated = 0;  // seconds since 1970
  std::uint32_t timeWritten = 0;
  std::uint32_t eventId = 0;  // qualifiers in the upper 16 bits
  std::uint16_t eventType = 0;
  std::uint16_t eventCategory = 0;
  std::u16string_view sourceName;
  std::u16string_view computerName;
  std::span<const std::uint8_t> userSid;
  std::u16string_view strings;  // each string followed by a NUL
  std::uint16_t stringCount = 0;
  std::span<const std::uint8_t> data;
};

// Appends the record's bytes to `out`; answers its length.
std::uint32_t appendEventLogRecord(const EventLogRecordParts& parts, std::vector<std::uint8_t>& out);

// The fixed part of a record, checked against the record's length: its signature, the copy of
// the length at its end, and the user SID and binary data inside it. Reads no text, so a walk
// over every record need not allocate.
struct EventLogRecordHeader {
  std::uint32_t length = 0;
  std::uint32_t recordNumber = 0;
  std::uint32_t timeGenerated = 0;  // seconds since 1970
  std::uint32_t timeWritten = 0;
  std::uint32_t eventId = 0;  // qualifiers in the upper 16 bits
  std::uint16_t eventType = 0;
  std::uint16_t numStrings = 0;
  std::uint16_t eventCategory = 0;
  // Where the insertion strings start; 0 when StringOffset points outside the texts' part of the
  // record (into the fixed part or past the end), which leaves the record without strings.
  std::uint32_t stringOffset = 0;
  ByteView userSid;
  ByteView data;
};

// The header of the record at the start of `bytes` (which may go on past it); nothing when the
// bytes are not a whole record.
std::optional<EventLogRecordHeader> readEventLogRecordHeader(ByteView bytes);

// The source name, the text right after the fixed part, into `name` (its storage reused).
void readSourceName(ByteView record, const EventLogRecordHeader& header, std::u16string& name);
// Up to `count` insertion strings from `stringOffset`, each to its NUL, none past the record's
// body (the length copy at its end is not text).
std::vector<std::u16string> readInsertionStrings(ByteView record, std::uint32_t length, std::uint32_t stringOffset,
                                                 std::uint16_t count);

// A record read back whole: the header and its texts.
struct EventLogRecordView : EventLogRecordHeader {
  std::u16string sourceName;
  std::u16string computerName;
  std::vector<std::u16string> strings;
};

// Nothing when the bytes are not a whole record (signature, length and its copy, offsets inside).
std::optional<EventLogRecordView> parseEventLogRecord(ByteView record);

}  // namespace korvane::formats::evt
