#include "base/TimeZone.h"

#include <gtest/gtest.h>

#include "base/TimeConvert.h"
#include "testlib/CalendarTime.h"

namespace korvane {
namespace {

using korvane::testing::at;

// A "day-in-month" rule: the `nth` `weekday` (0 Sunday) of `month` at `hour`, 5 meaning the last.
SystemTime dayInMonth(std::uint16_t month, std::uint16_t weekday, std::uint16_t nth, std::uint16_t hour) {
  SystemTime t;
  t.month = month, t.dayOfWeek = weekday, t.day = nth, t.hour = hour;
  return t;
}

TimeZoneRule rule(std::int32_t bias, std::int32_t daylightBias, SystemTime standardDate, SystemTime daylightDate) {
  return TimeZoneRule{bias, 0, daylightBias, standardDate, daylightDate};
}

// The zones as Windows registers them ("Time Zones" key, hand-read).
const TimeZoneRule kWestEurope = rule(-60, -60, dayInMonth(10, 0, 5, 3), dayInMonth(3, 0, 5, 2));
const TimeZoneRule kUsEastern = rule(300, -60, dayInMonth(11, 0, 1, 2), dayInMonth(3, 0, 2, 2));
const TimeZoneRule kUsEastern2006 = rule(300, -60, dayInMonth(10, 0, 5, 2), dayInMonth(4, 0, 1, 2));
const TimeZoneRule kSydney = rule(-600, -60, dayInMonth(4, 0, 1, 3), dayInMonth(10, 0, 1, 2));

// Dates checked against a calendar by hand.
TEST(TimeZone, TransitionDaysOfDayInMonthRules) {
  struct Case {
    SystemTime rule;
    std::uint16_t year;
    std::optional<FileTime> expected;
  };
  SystemTime absolute;
  absolute.year = 2021, absolute.month = 4, absolute.day = 9, absolute.hour = 1;
  for (const Case& c : {
           Case{dayInMonth(3, 0, 5, 2), 2021, at(2021, 3, 28, 2, 0)},     // last Sunday of March
           Case{dayInMonth(10, 0, 5, 3), 2021, at(2021, 10, 31, 3, 0)},   // a fifth Sunday exists
           Case{dayInMonth(3, 0, 5, 2), 2023, at(2023, 3, 26, 2, 0)},     // only four Sundays: the fourth
           Case{dayInMonth(3, 0, 2, 2), 2021, at(2021, 3, 14, 2, 0)},     // second Sunday
           Case{dayInMonth(11, 0, 1, 2), 2021, at(2021, 11, 7, 2, 0)},    // first Sunday
           Case{dayInMonth(2, 6, 5, 23), 2024, at(2024, 2, 24, 23, 0)},   // last Saturday of a leap February
           Case{dayInMonth(9, 5, 1, 0), 2023, at(2023, 9, 1, 0, 0)},      // the month starts on that day
           Case{absolute, 2021, at(2021, 4, 9, 1, 0)},
           Case{absolute, 2022, std::nullopt},                            // an absolute date of another year
           Case{SystemTime{}, 2021, std::nullopt},                        // month 0: no daylight time
           Case{dayInMonth(3, 7, 1, 2), 2021, std::nullopt},              // no such weekday
           Case{dayInMonth(3, 0, 6, 2), 2021, std::nullopt},              // no such occurrence
       }) {
    EXPECT_EQ(transitionIn(c.rule, c.year), c.expected) << c.rule.month << "/" << c.rule.day << " " << c.year;
  }
}

TEST(TimeZone, ConvertsAroundEachTransition) {
  struct Case {
    const char* what;
    TimeZoneRule zone;
    FileTime utc, local;
  };
  for (const Case& c : {
           Case{"Berlin, winter", kWestEurope, at(2021, 3, 28, 0, 59), at(2021, 3, 28, 1, 59)},
           Case{"Berlin, summer starts", kWestEurope, at(2021, 3, 28, 1, 0), at(2021, 3, 28, 3, 0)},
           Case{"Berlin, last daylight minute", kWestEurope, at(2021, 10, 31, 0, 59), at(2021, 10, 31, 2, 59)},
           Case{"Berlin, winter again", kWestEurope, at(2021, 10, 31, 2, 0), at(2021, 10, 31, 3, 0)},
           Case{"New York, before", kUsEastern, at(2021, 3, 14, 6, 59), at(2021, 3, 14, 1, 59)},
           Case{"New York, after", kUsEastern, at(2021, 3, 14, 7, 0), at(2021, 3, 14, 3, 0)},
           Case{"New York, November", kUsEastern, at(2021, 11, 7, 7, 0), at(2021, 11, 7, 2, 0)},
           Case{"Sydney, January is summer", kSydney, at(2021, 1, 15, 0, 0), at(2021, 1, 15, 11, 0)},
           Case{"Sydney, July is winter", kSydney, at(2021, 7, 1, 0, 0), at(2021, 7, 1, 10, 0)},
           Case{"Sydney, summer ends", kSydney, at(2021, 4, 3, 17, 0), at(2021, 4, 4, 3, 0)},
           Case{"Sydney, summer starts", kSydney, at(2021, 10, 2, 16, 0), at(2021, 10, 3, 3, 0)},
       }) {
    SCOPED_TRACE(c.what);
    const TimeZone zone(c.zone);
    EXPECT_EQ(zone.utcToLocal(c.utc), c.local);
    EXPECT_EQ(zone.localToUtc(c.local), c.utc);
  }
  // A local time that occurs twice is daylight time; one that never occurs, standard time.
  const TimeZone berlin(kWestEurope);
  EXPECT_EQ(berlin.utcToLocal(at(2021, 10, 31, 1, 0)), at(2021, 10, 31, 2, 0));
  EXPECT_EQ(berlin.localToUtc(at(2021, 10, 31, 2, 30)), at(2021, 10, 31, 0, 30));
  EXPECT_EQ(berlin.localToUtc(at(2021, 3, 28, 2, 30)), at(2021, 3, 28, 1, 30));
  EXPECT_EQ(TimeZone().utcToLocal(at(2021, 7, 1, 12, 0)), at(2021, 7, 1, 12, 0));
  // Before 1601 in local time: nothing.
  EXPECT_FALSE(TimeZone(rule(60, 0, {}, {})).utcToLocal(0));
}

// Per-year rules: the United States moved daylight time in 2007; the rule of the nearest
// year at or before applies, and the first entry's before it.
TEST(TimeZone, YearRulesComeFromTheNearestEntry) {
  TimeZone zone(kUsEastern);
  zone.addYear(2006, kUsEastern2006);
  zone.addYear(2007, kUsEastern);
  EXPECT_EQ(zone.utcToLocal(at(2006, 3, 20, 12, 0)), at(2006, 3, 20, 7, 0));   // not yet daylight in 2006
  EXPECT_EQ(zone.utcToLocal(at(2006, 4, 2, 7, 0)), at(2006, 4, 2, 3, 0));      // first Sunday of April
  EXPECT_EQ(zone.utcToLocal(at(2001, 10, 28, 5, 59)), at(2001, 10, 28, 1, 59));  // 2006's rule before 2006
  EXPECT_EQ(zone.utcToLocal(at(2012, 3, 20, 12, 0)), at(2012, 3, 20, 8, 0));   // 2007's rule after it
  // A year whose bias differs (Moscow kept +4 from 2011 to 2014).
  TimeZone moscow(rule(-180, 0, {}, {}));
  moscow.addYear(2010, rule(-180, -60, dayInMonth(10, 0, 5, 3), dayInMonth(3, 0, 5, 2)));
  moscow.addYear(2011, rule(-240, 0, {}, {}));
  moscow.addYear(2015, rule(-180, 0, {}, {}));
  EXPECT_EQ(moscow.utcToLocal(at(2013, 1, 1, 0, 0)), at(2013, 1, 1, 4, 0));
  EXPECT_EQ(moscow.utcToLocal(at(2016, 1, 1, 0, 0)), at(2016, 1, 1, 3, 0));
  EXPECT_EQ(moscow.utcToLocal(at(2010, 7, 1, 0, 0)), at(2010, 7, 1, 4, 0));
}

}  // namespace
}  // namespace korvane
