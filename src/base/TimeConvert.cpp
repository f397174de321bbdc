/*
 * Converts between FILETIME ticks (100 ns units counted from 1601) and calendar fields, using
 * proleptic Gregorian day counts. It goes through days since 1970 so the civil-date routines can
 * work from a 1970 epoch. Only the functions that return std::optional check ranges;
 * fileTimeToCalendar does no checks.
 */
#include "base/TimeConvert.h"

#include <cstdint>

namespace korvane {
namespace {

// This is kFileTimeOf1970 divided by the ticks in a day: 116444736000000000 / 864000000000 =
// 134774.
constexpr std::int64_t kDaysFrom1601To1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (after H. Hinnant's algorithms).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of the counted year. 146097 is
  // the number of days in 400 Gregorian years.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

constexpr Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

constexpr bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr unsigned daysInMonth(std::int64_t y, unsigned m) {
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

}  // namespace

SystemTime fileTimeToCalendar(FileTime time) {
  const std::uint64_t totalSeconds = time / kTicksPerSecond;
  const std::int64_t days = static_cast<std::int64_t>(totalSeconds / 86400);
  const std::uint64_t secondsOfDay = totalSeconds % 86400;
  const Civil c = civilFromDays(days - kDaysFrom1601To1970);
  SystemTime t;
  t.year = static_cast<std::uint16_t>(c.year);
  t.month = static_cast<std::uint16_t>(c.month);
  t.day = static_cast<std::uint16_t>(c.day);
  // 0 stands for Sunday, and day 0 gives 1.
  t.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  t.hour = static_cast<std::uint16_t>(secondsOfDay / 3600);
  t.minute = static_cast<std::uint16_t>(secondsOfDay / 60 % 60);
  t.second = static_cast<std::uint16_t>(secondsOfDay % 60);
  // 10000 ticks of 100 ns make a millisecond.
  t.milliseconds = static_cast<std::uint16_t>(time % kTicksPerSecond / 10000);
  return t;
}

std::optional<SystemTime> calendarOfFileTime(FileTime time) {
  if (time >= 0x8000000000000000ULL) return std::nullopt;
  return fileTimeToCalendar(time);
}

std::optional<FileTime> fileTimeOfCalendar(const SystemTime& t) {
  // daysInMonth rejects 29 February outside leap years. It rejects it in 1900 (divisible by 100,
  // not by 400) but accepts it in 2000.
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > daysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59 || t.milliseconds > 999)
    return std::nullopt;
  const std::int64_t days = daysFromCivil(t.year, t.month, t.day) + kDaysFrom1601To1970;
  const std::uint64_t seconds = static_cast<std::uint64_t>(days) * 86400 + t.hour * 3600u + t.minute * 60u + t.second;
  // Check: 1970-01-01 00:00 gives 0 days, plus 134774, times 86400 seconds and 10^7 ticks, which
  // is kFileTimeOf1970.
  return seconds * kTicksPerSecond + static_cast<std::uint64_t>(t.milliseconds) * 10000;
}

}  // namespace korvane
