/*
 * Checks conversions between Unix seconds, FileTime ticks and calendar fields, and the text shown
 * for a time. Local time comes from the time service installed in the platform, here one built
 * from a fixed time-zone rule. Times before 1986 and invalid values are shown as empty text.
 */
#include "support/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/TimeConvert.h"
#include "base/TimeZone.h"
#include "platform/Platform.h"
#include "platform/image/ImageTime.h"
#include "testlib/CalendarTime.h"

namespace korvane {
namespace {

using korvane::testing::at;

TEST(Time, ConversionsFromUnixSecondsAndOffsets) {
  // The FileTime of the Unix epoch; one day adds 86400 × 10,000,000 = 864,000,000,000 ticks.
  EXPECT_EQ(unixTimeToFileTime(0), 116444736000000000ULL);
  EXPECT_EQ(unixTimeToFileTime(86400), 116444736000000000ULL + 864000000000ULL);
  // 0x80000000 = 2,147,483,648 s is taken as unsigned, giving 2038-01-19 03:14:08 rather than a
  // date in 1901.
  EXPECT_EQ(unixTimeToFileTime(0x80000000u), at(2038, 1, 19, 3, 14) + 8 * kTicksPerSecond);  // after 2038, not 1901
  FileTime t = at(2020, 5, 1, 12, 0);
  addSeconds(t, -3600);
  EXPECT_EQ(t, at(2020, 5, 1, 11, 0));
}

TEST(Time, CalendarRoundTripAndLimits) {
  EXPECT_EQ(fileTimeOfCalendar(fileTimeToCalendar(at(2024, 2, 29, 23, 59))), at(2024, 2, 29, 23, 59));
  SystemTime bad;
  bad.year = 2023, bad.month = 2, bad.day = 29;
  // 2023 is not a leap year, so 29 February is refused; the year 1600 below lies before the
  // FileTime range.
  EXPECT_FALSE(fileTimeOfCalendar(bad));
  bad.year = 1600, bad.day = 1;
  EXPECT_FALSE(fileTimeOfCalendar(bad));
  EXPECT_FALSE(calendarOfFileTime(0x8000000000000000ULL));
  EXPECT_EQ(fileTimeToCalendar(0).dayOfWeek, 1);  // 1601-01-01 was a Monday
}

// Local time is the zone the platform's time service holds (offline: the image's), whatever
// zone this process runs in.
TEST(Time, TimeTextUsesTheZonesOffsetOfThatDate) {
  TimeZoneRule berlin;
  // A bias of -60 minutes puts local time one hour ahead of UTC; the daylight bias adds a second
  // hour between the daylight and standard dates, so 12:00 UTC shows as 14:00 in July and 13:00 in
  // January.
  berlin.bias = -60;
  berlin.daylightBias = -60;
  berlin.standardDate.month = 10, berlin.standardDate.day = 5, berlin.standardDate.hour = 3;
  berlin.daylightDate.month = 3, berlin.daylightDate.day = 5, berlin.daylightDate.hour = 2;
  platform::ScopedPlatform scoped(
      platform::Platform{.time = std::make_shared<platform::image::ImageTimeService>(TimeZone(berlin))});
  EXPECT_EQ(timeText(at(2021, 7, 1, 12, 0), false), u"2021-07-01 14:00:00");  // summer: +2
  EXPECT_EQ(timeText(at(2021, 1, 1, 12, 0), false), u"2021-01-01 13:00:00");  // winter: +1
  EXPECT_EQ(timeText(at(2021, 7, 1, 12, 0), true), u"2021-07-01 12:00:00");   // GMT switch
  // localToUtc undoes the same offset for the date it is given, so both seasons come back to 12:00
  // UTC.
  EXPECT_EQ(localToUtc(at(2021, 7, 1, 14, 0)), at(2021, 7, 1, 12, 0));
  EXPECT_EQ(localToUtc(at(2021, 1, 1, 13, 0)), at(2021, 1, 1, 12, 0));
}

TEST(Time, ImplausibleTimesShowEmpty) {
  // FileTime zero and any time before 1986-01-01 give empty text; the first second of 1986 is
  // shown.
  EXPECT_EQ(timeText(0, true), u"");
  EXPECT_EQ(timeText(at(1985, 12, 31, 23, 59), true), u"");
  EXPECT_EQ(timeText(at(1986, 1, 1, 0, 0), true), u"1986-01-01 00:00:00");
  EXPECT_EQ(formatDateTime(0xFFFFFFFFFFFFFFFFULL), u"");
}

}  // namespace
}  // namespace korvane
