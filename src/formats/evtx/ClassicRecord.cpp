/*
 * Builds the classic EVENTLOGRECORD for an EVTX event. It maps the collected fields and the record
 * header into evt::EventLogRecordParts and hands them to evt::appendEventLogRecord.
 */
#include "formats/evtx/ClassicRecord.h"

#include "base/TimeConvert.h"
#include "formats/evt/EventLogRecord.h"

namespace korvane::formats::evtx {

std::uint16_t classicEventType(const EventFields& fields) {
  // The audit-success bit is tested first, so an event with both audit bits counts as success.
  if (fields.keywords & 0x0020000000000000ULL) return evt::event_type::auditSuccess;
  if (fields.keywords & 0x0010000000000000ULL) return evt::event_type::auditFailure;
  switch (fields.level) {
    case 1:
    case 2: return evt::event_type::error;
    case 3: return evt::event_type::warning;
    default: return evt::event_type::information;
  }
}

std::uint32_t unixSeconds(FileTime time) {
  // Times at or before 1970 give 0, and times beyond the 32-bit range give 0xFFFFFFFF.
  if (time <= kFileTimeOf1970) return 0;
  const std::uint64_t seconds = (time - kFileTimeOf1970) / kTicksPerSecond;
  return seconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(seconds);
}

std::uint32_t appendClassicRecord(const EventFields& fields, const RecordHeader& record, std::vector<std::uint8_t>& out) {
  evt::EventLogRecordParts parts;
  // The 64-bit record identifier keeps only its low 32 bits.
  parts.recordNumber = static_cast<std::uint32_t>(record.id);
  parts.timeGenerated = unixSeconds(fields.created);
  parts.timeWritten = unixSeconds(record.written);
  // For example, qualifiers 0x8000 with event identifier 7036 (0x1B7C) give 0x80001B7C; missing
  // qualifiers leave the upper half zero.
  parts.eventId = (static_cast<std::uint32_t>(fields.qualifiers.value_or(0)) << 16) | (fields.eventId & 0xFFFF);
  parts.eventType = classicEventType(fields);
  parts.eventCategory = fields.task;
  parts.sourceName = fields.sourceName();
  parts.computerName = fields.computer;
  parts.userSid = fields.userSid;
  parts.strings = fields.strings;
  parts.stringCount = fields.stringCount > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(fields.stringCount);
  parts.data = fields.data;
  // strings then still holds every string, but the count says 65535, so the tail is cut to match.
  if (fields.stringCount > 0xFFFF) {
    // Keep the strings the count can name.
    std::size_t end = 0;
    // Each pass moves end one past the next terminator, so after 65535 passes substr keeps exactly
    // the strings the count names.
    for (std::uint32_t i = 0; i < 0xFFFF; ++i) end = fields.strings.find(u'\0', end) + 1;
    parts.strings = std::u16string_view(fields.strings).substr(0, end);
  }
  return evt::appendEventLogRecord(parts, out);
}

}  // namespace korvane::formats::evtx
