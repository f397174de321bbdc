/*
 * Converts between UTC and the process's local time with the C library's time-zone rules, and
 * writes dates and times as zero-padded fields. Calendar fields become Unix seconds by way of a
 * FileTime, and localtime gives the local fields. offsetAt measures the offset in force at an
 * instant by reading the local fields back as if they were UTC. The constructor calls tzset so
 * that the zone is loaded before any conversion.
 */
#include "platform/image/PosixTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "support/Text.h"
#include "support/TimeConvert.h"

namespace korvane::platform::image {
namespace {

std::optional<std::int64_t> unixSecondsOf(const SystemTime& fields) {
  const auto time = fileTimeOfCalendar(fields);
  if (!time) return std::nullopt;
  // Whole seconds only: dividing by kTicksPerSecond drops the milliseconds, which the callers
  // carry separately.
  return static_cast<std::int64_t>(*time / kTicksPerSecond) - static_cast<std::int64_t>(kFileTimeOf1970 / kTicksPerSecond);
}

SystemTime fieldsOf(const std::tm& tm, std::uint16_t milliseconds) {
  SystemTime t;
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
  t.day = static_cast<std::uint16_t>(tm.tm_mday);
  t.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  t.hour = static_cast<std::uint16_t>(tm.tm_hour);
  t.minute = static_cast<std::uint16_t>(tm.tm_min);
  t.second = static_cast<std::uint16_t>(tm.tm_sec);
  t.milliseconds = milliseconds;
  return t;
}

bool localTm(std::time_t t, std::tm& out) {
#ifdef _WIN32
  // The two platforms' reentrant forms take their arguments in opposite order and report success
  // differently.
  return localtime_s(&out, &t) == 0;
#else
  return localtime_r(&t, &out) != nullptr;
#endif
}

// Seconds east of UTC in force at `t`.
std::int64_t offsetAt(std::time_t t) {
  std::tm local{};
  // If local conversion fails, the offset is taken as zero and local time is treated as UTC.
  if (!localTm(t, local)) return 0;
  // Treat the local fields as if they were UTC and compare.
  const auto fields = fieldsOf(local, 0);
  const auto seconds = unixSecondsOf(fields);
  // Example: in a zone one hour east, local fields read as UTC are 3600 seconds ahead of t, which
  // gives +3600.
  return seconds ? *seconds - static_cast<std::int64_t>(t) : 0;
}

std::u16string digits(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*u", width, value);
  return fromAscii(text);
}

}  // namespace

PosixTimeService::PosixTimeService() {
#ifdef _WIN32
  _tzset();
#else
  tzset();
#endif
}

bool PosixTimeService::utcToLocal(const SystemTime& utc, SystemTime& local) {
  const auto seconds = unixSecondsOf(utc);
  if (!seconds) return false;
  std::tm tm{};
  if (!localTm(static_cast<std::time_t>(*seconds), tm)) return false;
  // localtime works in whole seconds, so the milliseconds are copied from the input.
  local = fieldsOf(tm, utc.milliseconds);
  return true;
}

bool PosixTimeService::localToUtc(const SystemTime& local, SystemTime& utc) {
  const auto asIfUtc = unixSecondsOf(local);
  if (!asIfUtc) return false;
  // The offset at the instant itself: try the offset in force at the naive guess, then at the
  // corrected instant (settles across a change of offset).
  std::int64_t guess = *asIfUtc - offsetAt(static_cast<std::time_t>(*asIfUtc));
  // Second pass: the first guess used the offset at the naive instant, which can be wrong near a
  // change of offset; taking the offset at the guess itself settles it. Example: at +3600, local
  // 12:00 reads as 12:00 UTC, the guess becomes 11:00 UTC, and the offset there confirms it.
  guess = *asIfUtc - offsetAt(static_cast<std::time_t>(guess));
  // Back to 100-ns ticks, adding the milliseconds (10,000 ticks each) that the whole seconds
  // dropped.
  const FileTime time = static_cast<FileTime>(guess + static_cast<std::int64_t>(kFileTimeOf1970 / kTicksPerSecond)) *
                            kTicksPerSecond +
                        local.milliseconds * 10000ULL;
  const auto fields = calendarOfFileTime(time);
  if (!fields) return false;
  utc = *fields;
  return true;
}

FileTime PosixTimeService::utcToLocalNowOffset(FileTime utc) {
  // The offset in force now, not at utc, is applied whatever instant is given.
  const auto offset = offsetAt(std::time(nullptr));
  return utc + static_cast<FileTime>(offset * static_cast<std::int64_t>(kTicksPerSecond));
}

FileTime PosixTimeService::localToUtcNowOffset(FileTime local) {
  const auto offset = offsetAt(std::time(nullptr));
  return local - static_cast<FileTime>(offset * static_cast<std::int64_t>(kTicksPerSecond));
}

std::u16string PosixTimeService::formatShortDate(const SystemTime& t) {
  return digits(t.year, 4) + u"-" + digits(t.month, 2) + u"-" + digits(t.day, 2);
}

std::u16string PosixTimeService::formatTime(const SystemTime& t) {
  return digits(t.hour, 2) + u":" + digits(t.minute, 2) + u":" + digits(t.second, 2);
}

FileTime SystemClock::now() {
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return kFileTimeOf1970 + static_cast<FileTime>(since1970.count()) * 10;
}

}  // namespace korvane::platform::image
