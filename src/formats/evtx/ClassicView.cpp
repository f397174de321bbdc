/*
 * Derives the classic interface's values from collected EVTX fields: the event type from keywords
 * and level, the 32-bit event identifier, and times as 32-bit Unix seconds.
 */
#include "formats/evtx/ClassicView.h"

#include "formats/evt/EventLogRecord.h"
#include "base/TimeConvert.h"

namespace korvane::formats::evtx {

std::uint16_t classicEventType(const EventFields& fields) {
  if (fields.keywords & 0x0020000000000000ULL) return evt::event_type::auditSuccess;
  if (fields.keywords & 0x0010000000000000ULL) return evt::event_type::auditFailure;
  // Level 0 and levels above 3 both fall to information.
  switch (fields.level) {
    case 1:
    case 2: return evt::event_type::error;
    case 3: return evt::event_type::warning;
    default: return evt::event_type::information;
  }
}

std::uint32_t classicEventId(const EventFields& fields) {
  // Only the low 16 bits of the event identifier survive, beneath the qualifiers.
  return (static_cast<std::uint32_t>(fields.qualifiers.value_or(0)) << 16) | (fields.eventId & 0xFFFF);
}

std::uint32_t unixSeconds(FileTime time) {
  // FILETIME counts ticks from 1601, so the 1970 offset is removed before dividing into seconds.
  if (time <= kFileTimeOf1970) return 0;
  const std::uint64_t seconds = (time - kFileTimeOf1970) / kTicksPerSecond;
  return seconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(seconds);
}

}  // namespace korvane::formats::evtx
