/*
 * Turns time-zone rules into conversions between UTC and local time. transitionIn finds the
 * instant a rule's start or end date falls on in a given year, and daylightIn turns the two into a
 * UTC period. isDaylight tests an instant against the period of the rule chosen for its year. All
 * arithmetic is in FILETIME ticks, and any step that leaves the range calendarOfFileTime accepts
 * yields nothing.
 */
#include "base/TimeZone.h"

#include "base/TimeConvert.h"

namespace korvane {
namespace {

constexpr std::int64_t kTicksPerMinute = 60 * static_cast<std::int64_t>(kTicksPerSecond);
constexpr std::int64_t kTicksPerDay = 24 * 60 * kTicksPerMinute;

std::optional<FileTime> shifted(FileTime time, std::int32_t minutes) {
  const std::int64_t result = static_cast<std::int64_t>(time) + minutes * kTicksPerMinute;
  // Refuses negative results and results of 2^63 and above.
  if (result < 0 || !calendarOfFileTime(static_cast<FileTime>(result))) return std::nullopt;
  return static_cast<FileTime>(result);
}

std::uint16_t yearOf(FileTime time) { return fileTimeToCalendar(time).year; }

// UTC instants where daylight time starts and ends in `year`; nothing without daylight time.
struct DaylightPeriod {
  FileTime start = 0;
  FileTime end = 0;
  bool contains(FileTime utc) const {
    // Southern zones start daylight time late in the year and end it early in the next.
    return start < end ? start <= utc && utc < end : !(end <= utc && utc < start);
  }
};

std::optional<DaylightPeriod> daylightIn(const TimeZoneRule& rule, std::uint16_t year) {
  const auto start = transitionIn(rule.daylightDate, year);
  const auto end = transitionIn(rule.standardDate, year);
  if (!start || !end) return std::nullopt;
  // The start is given in standard time and the end in daylight time, so each is converted to UTC
  // with its own bias (UTC = local + bias).
  const auto startUtc = shifted(*start, rule.bias + rule.standardBias);
  const auto endUtc = shifted(*end, rule.bias + rule.daylightBias);
  if (!startUtc || !endUtc || *startUtc == *endUtc) return std::nullopt;
  return DaylightPeriod{*startUtc, *endUtc};
}

bool isDaylight(const TimeZone& zone, FileTime utc) {
  const auto period = daylightIn(zone.ruleFor(yearOf(utc)), yearOf(utc));
  return period && period->contains(utc);
}

}  // namespace

std::optional<FileTime> transitionIn(const SystemTime& rule, std::uint16_t year) {
  if (rule.month == 0) return std::nullopt;
  if (rule.month > 12 || rule.hour > 23 || rule.minute > 59 || rule.second > 59 || rule.milliseconds > 999)
    return std::nullopt;
  SystemTime date;
  date.year = year;
  date.month = rule.month;
  date.hour = rule.hour;
  date.minute = rule.minute;
  date.second = rule.second;
  date.milliseconds = rule.milliseconds;
  if (rule.year != 0) {
    if (rule.year != year) return std::nullopt;
    date.day = rule.day;
    return fileTimeOfCalendar(date);
  }
  if (rule.day < 1 || rule.day > 5 || rule.dayOfWeek > 6) return std::nullopt;
  date.day = 1;
  const auto first = fileTimeOfCalendar(date);
  if (!first) return std::nullopt;
  const int firstWeekday = fileTimeToCalendar(*first).dayOfWeek;
  // Finds the nth occurrence of the weekday. For the second Sunday of March 2024, March 1 is a
  // Friday (5), so day = 1 + 2 + 7 = 10.
  int day = 1 + (rule.dayOfWeek - firstWeekday + 7) % 7 + (rule.day - 1) * 7;
  // The fifth occurrence means the last: step back into the month.
  while (day > 28 && fileTimeToCalendar(*first + static_cast<FileTime>((day - 1) * kTicksPerDay)).month != rule.month)
    day -= 7;
  return *first + static_cast<FileTime>((day - 1) * kTicksPerDay);
}

const TimeZoneRule& TimeZone::ruleFor(std::uint16_t year) const {
  if (years_.empty()) return rule_;
  auto it = years_.upper_bound(year);
  // A year before every listed one takes the first entry. Otherwise the latest entry not after the
  // year applies: with entries 2007 and 2010, 2008 gets the rule of 2007.
  if (it == years_.begin()) return it->second;
  return std::prev(it)->second;
}

std::optional<FileTime> TimeZone::utcToLocal(FileTime utc) const {
  if (!calendarOfFileTime(utc)) return std::nullopt;
  const TimeZoneRule& rule = ruleFor(yearOf(utc));
  const std::int32_t bias = rule.bias + (isDaylight(*this, utc) ? rule.daylightBias : rule.standardBias);
  return shifted(utc, -bias);
}

std::optional<FileTime> TimeZone::localToUtc(FileTime local) const {
  if (!calendarOfFileTime(local)) return std::nullopt;
  const TimeZoneRule& rule = ruleFor(yearOf(local));
  // Reading the local time as daylight time first means a repeated hour at the end of daylight
  // time resolves to its daylight instance.
  if (const auto asDaylight = shifted(local, rule.bias + rule.daylightBias); asDaylight && isDaylight(*this, *asDaylight))
    return asDaylight;
  return shifted(local, rule.bias + rule.standardBias);
}

}  // namespace korvane
