/*
 * Fills a ClassicEventRecord from the EVENTLOGRECORD at the start of a byte view, reading the
 * fixed header first and then the source name and insertion strings from within the record's own
 * length.
 */
#include "platform/ClassicEventLog.h"

#include "formats/evt/EventLogRecord.h"
#include "base/TimeConvert.h"

namespace korvane::platform {

bool readClassicRecord(formats::ByteView bytes, ClassicEventRecord& record) {
  namespace evt = formats::evt;
  const auto header = evt::readEventLogRecordHeader(bytes);
  // Nothing is written to `record` before this check, so bytes without a whole header leave it
  // untouched.
  if (!header) return false;
  const formats::ByteView whole = *bytes.sub(0, header->length);
  record.recordNumber = header->recordNumber;
  record.eventId = header->eventId;
  record.eventType = header->eventType;
  // The header keeps seconds since 1970; 60 becomes kFileTimeOf1970 + 60 × kTicksPerSecond.
  record.timeGenerated = kFileTimeOf1970 + static_cast<FileTime>(header->timeGenerated) * kTicksPerSecond;
  evt::readSourceName(whole, *header, record.sourceName);
  record.strings = evt::readInsertionStrings(whole, header->length, header->stringOffset, header->numStrings);
  return true;
}

}  // namespace korvane::platform
