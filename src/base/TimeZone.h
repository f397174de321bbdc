#pragma once
// A Windows time zone as the system keeps it (TIME_ZONE_INFORMATION, and the per-year rules of
// DYNAMIC_TIME_ZONE_INFORMATION), and conversion between UTC and its local time the way
// SystemTimeToTzSpecificLocalTimeEx and TzSpecificLocalTimeToSystemTimeEx convert. It serves
// offline mode, where "local" is the imaged system's zone and never this machine's.

#include <cstdint>
#include <map>
#include <optional>

#include "base/Types.h"

namespace korvane {

// One year's rule. Biases are minutes: UTC = local time + bias + the standard or daylight bias.
// The dates are SYSTEMTIMEs: with year 0 they are "day-in-month" rules (dayOfWeek, the n-th
// such day of `month` in `day`, 5 meaning the last one), else one absolute date. The start of
// daylight time is given in standard local time, its end in daylight local time; month 0 in
// daylightDate means the zone has no daylight time.
struct TimeZoneRule {
  std::int32_t bias = 0;
  std::int32_t standardBias = 0;
  std::int32_t daylightBias = 0;
  SystemTime standardDate;
  SystemTime daylightDate;
};

class TimeZone {
 public:
  // UTC.
  TimeZone() = default;
  explicit TimeZone(const TimeZoneRule& rule) : rule_(rule) {}

  // A year-specific rule (a "Dynamic DST" entry). Years before the first entry take the first
  // one, years after the last take the last, and a year between entries takes the one before.
  void addYear(std::uint16_t year, const TimeZoneRule& rule) { years_[year] = rule; }

  const TimeZoneRule& ruleFor(std::uint16_t year) const;

  // Nothing only for instants whose local time falls outside 1601-30827.
  std::optional<FileTime> utcToLocal(FileTime utc) const;
  // A local time that occurs twice (the hour after daylight time ends) is taken as daylight
  // time; one that never occurs (the hour skipped) as standard time, as Windows takes them.
  std::optional<FileTime> localToUtc(FileTime local) const;

 private:
  TimeZoneRule rule_;
  std::map<std::uint16_t, TimeZoneRule> years_;
};

// The instant in `year` that a transition date names, as a local FILETIME; nothing for a zone
// without daylight time, an absolute date of another year, or fields out of range.
std::optional<FileTime> transitionIn(const SystemTime& rule, std::uint16_t year);

}  // namespace korvane
