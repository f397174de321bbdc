#pragma once
// An EVTX event as the classic record (EVENTLOGRECORD) that ReadEventLogW hands over for it.

#include <cstdint>
#include <vector>

#include "formats/evtx/EventFields.h"
#include "formats/evtx/Record.h"

namespace korvane::formats::evtx {

// The classic event type: audit success or failure from the keywords (0x0020000000000000,
// 0x0010000000000000), otherwise from the level: 1 and 2 error, 3 warning, anything else
// information.
std::uint16_t classicEventType(const EventFields& fields);
// FILETIME to seconds since 1970, clamped to the 32-bit range.
std::uint32_t unixSeconds(FileTime time);

// Appends the record: record number and time written from the record header; source name,
// event identifier (qualifiers in the upper 16 bits), event type, category (the task), time
// generated, computer, user SID, insertion strings and binary data from the fields. Answers its
// length.
std::uint32_t appendClassicRecord(const EventFields& fields, const RecordHeader& record, std::vector<std::uint8_t>& out);

}  // namespace korvane::formats::evtx
