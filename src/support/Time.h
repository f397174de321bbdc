#pragma once
// The conversions the sources need to reach UTC FILETIMEs, and the text of the time column.

#include <cstdint>
#include <string>

#include "base/Types.h"

namespace korvane {
namespace platform {
class TimeService;
}

// Seconds since 1970-01-01 UTC (unsigned: values past 2038 stay in the future).
FileTime unixTimeToFileTime(std::uint32_t seconds);
// t + seconds (negative moves back in time).
void addSeconds(FileTime& time, std::int32_t seconds);
// With the zone's rules for that date; falls back to the offset in force now.
FileTime utcToLocal(FileTime utc);
FileTime utcToLocal(FileTime utc, platform::TimeService& zone);
FileTime localToUtc(FileTime local);
// The user's short date, a space and the user's time; empty for 0, for unconvertible times and
// for years up to 1985.
std::u16string formatDateTime(FileTime time);
std::u16string formatDateTime(FileTime time, platform::TimeService& service);
// The "Action Time" text: local time, or the UTC clock time when showInGmt is set.
std::u16string timeText(FileTime utc, bool showInGmt);
// The same through another installation's time service (each host of a multi-host list keeps
// its own zone).
std::u16string timeText(FileTime utc, bool showInGmt, platform::TimeService& service);
// Now, from the platform's clock.
FileTime now();

}  // namespace korvane
