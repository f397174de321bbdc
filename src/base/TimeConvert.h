#pragma once
// Calendar arithmetic on FILETIMEs, the same everywhere (FileTimeToSystemTime and
// SystemTimeToFileTime without the system).

#include <optional>

#include "base/Types.h"

namespace korvane {

inline constexpr FileTime kFileTimeOf1970 = 116444736000000000ULL;
inline constexpr FileTime kTicksPerSecond = 10000000ULL;

// FileTimeToSystemTime: fails (nothing) for values of 2^63 and above.
std::optional<SystemTime> calendarOfFileTime(FileTime time);
// The calendar fields, for any value (used only where the value is known to be sane).
SystemTime fileTimeToCalendar(FileTime time);
// SystemTimeToFileTime: fails for fields out of range or years outside 1601-30827. The day of
// the week is ignored.
std::optional<FileTime> fileTimeOfCalendar(const SystemTime& time);

}  // namespace korvane
