/*
 * Converts between Unix seconds, UTC and local FILETIMEs and formats times for display, each
 * through a platform time service: the current installation's, or one passed in. Zone conversions
 * go through calendar fields, so the zone's rules for that date apply. When the fields or the
 * service fail, they fall back to the offset in force now.
 */
#include "support/Time.h"

#include "base/TimeConvert.h"
#include "platform/Platform.h"

namespace korvane {

FileTime unixTimeToFileTime(std::uint32_t seconds) {
  // The seconds are cast to FileTime before multiplying, so values past 2038 cannot overflow 32
  // bits; 0 gives kFileTimeOf1970 and 1 gives one kTicksPerSecond more.
  return kFileTimeOf1970 + static_cast<FileTime>(seconds) * kTicksPerSecond;
}

void addSeconds(FileTime& time, std::int32_t seconds) {
  // Both factors are widened to signed 64 bits before multiplying, so a negative count stays
  // negative and moves the time back.
  time += static_cast<FileTime>(static_cast<std::int64_t>(seconds) * static_cast<std::int64_t>(kTicksPerSecond));
}

FileTime utcToLocal(FileTime utc) { return utcToLocal(utc, *platform::current().time); }

FileTime utcToLocal(FileTime utc, platform::TimeService& service) {
  if (const auto fields = calendarOfFileTime(utc)) {
    SystemTime local;
    if (service.utcToLocal(*fields, local)) {
      if (const auto converted = fileTimeOfCalendar(local)) return *converted;
    }
  }
  // Reached when the calendar conversion or the service fails.
  return service.utcToLocalNowOffset(utc);
}

FileTime localToUtc(FileTime local) {
  auto& service = *platform::current().time;
  if (const auto fields = calendarOfFileTime(local)) {
    SystemTime utc;
    if (service.localToUtc(*fields, utc)) {
      if (const auto converted = fileTimeOfCalendar(utc)) return *converted;
    }
  }
  return service.localToUtcNowOffset(local);
}

std::u16string formatDateTime(FileTime time) { return formatDateTime(time, *platform::current().time); }

std::u16string formatDateTime(FileTime time, platform::TimeService& service) {
  if (time == 0) return {};
  const auto fields = calendarOfFileTime(time);
  // Time 0, an unconvertible time or a year up to 1985 gives empty text; 1986 and later are
  // formatted.
  if (!fields || fields->year <= 1985) return {};
  // Each part is capped at 127 characters before being joined with a space.
  std::u16string date = service.formatShortDate(*fields).substr(0, 127);
  std::u16string clock = service.formatTime(*fields).substr(0, 127);
  return date + u" " + clock;
}

std::u16string timeText(FileTime utc, bool showInGmt) { return timeText(utc, showInGmt, *platform::current().time); }

std::u16string timeText(FileTime utc, bool showInGmt, platform::TimeService& service) {
  return formatDateTime(showInGmt ? utc : utcToLocal(utc, service), service);
}

FileTime now() { return platform::current().clock->now(); }

}  // namespace korvane
