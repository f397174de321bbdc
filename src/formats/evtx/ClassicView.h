#pragma once
// An EVTX event as the classic interface (ReadEventLogW) shows it: the fields Windows maps an
// event's System values to when it hands the event over as an EVENTLOGRECORD.

#include <cstdint>

#include "formats/evtx/EventFields.h"

namespace korvane::formats::evtx {

// The classic interface counts insertion strings in 16 bits; an event with more shows this many.
inline constexpr std::uint32_t kMaxClassicStrings = 0xFFFF;

// The classic event type: audit success or failure from the keywords (0x0020000000000000,
// 0x0010000000000000), otherwise from the level: 1 and 2 error, 3 warning, anything else
// information.
std::uint16_t classicEventType(const EventFields& fields);
// The event identifier with the qualifiers in the upper 16 bits.
std::uint32_t classicEventId(const EventFields& fields);
// FILETIME to seconds since 1970, clamped to the 32-bit range (the classic view's times).
std::uint32_t unixSeconds(FileTime time);

}  // namespace korvane::formats::evtx
