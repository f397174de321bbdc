// The imaged system's zone: its SYSTEM hive's TimeZoneInformation, with the SOFTWARE hive's
// per-year rules, read from real hives and from small ones written for an exact case.

#include "base/TimeConvert.h"
#include "formats/regf/HiveDump.h"
#include "platform/image/ImageRegistry.h"
#include "platform/image/ImageTime.h"
#include "testlib/CalendarTime.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/HiveWriter.h"

#include <gtest/gtest.h>

namespace korvane::platform::image {
namespace {

using korvane::testing::HiveWriter;

using korvane::testing::at;

void putU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putI32(std::vector<std::uint8_t>& bytes, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// REG_TZI_FORMAT with SYSTEMTIMEs (the weekday third), both rules on Sundays.
std::vector<std::uint8_t> tzi(std::int32_t bias, std::int32_t daylightBias, std::uint16_t standardMonth,
                              std::uint16_t standardNth, std::uint16_t daylightMonth, std::uint16_t daylightNth) {
  std::vector<std::uint8_t> bytes;
  putI32(bytes, bias);
  putI32(bytes, 0);
  putI32(bytes, daylightBias);
  for (const auto& [month, nth] : {std::pair{standardMonth, standardNth}, std::pair{daylightMonth, daylightNth}})
    for (std::uint16_t field : {std::uint16_t{0}, month, std::uint16_t{0}, nth, std::uint16_t{2}, std::uint16_t{0},
                                std::uint16_t{0}, std::uint16_t{0}})
      putU16(bytes, field);
  return bytes;
}

TimeZone zoneOf(const RegistryHiveFiles& files) {
  ImageRegistry registry(files);
  const auto zone = imagedTimeZone(registry);
  EXPECT_TRUE(zone);
  return zone.value_or(TimeZone());
}

// Real SYSTEM hives: Windows 7 in US Eastern, Windows 10 in US Pacific (the rules are stored as
// TIME_FIELDS: "00 00 03 00 02 00 02 00 ..." is March, second, 2:00, Sunday).
TEST(ImageTime, RealSystemHivesGiveTheirZone) {
  KORVANE_REQUIRE_CORPUS();
  const auto registry = korvane::testing::corpusRoot() / "registry";
  korvane::testing::TempFolder unpacked;
  const auto pacific = formats::regf::unpackXz(registry / "mkorman90__regipy" / "SYSTEM_WIN_10_1709.xz", unpacked);
  struct Case {
    std::filesystem::path system;
    FileTime utc, local;
  };
  std::vector<Case> cases{
      {registry / "Smanoli284__ShimCacheParser" / "SYSTEM", at(2017, 3, 13, 12, 23), at(2017, 3, 13, 8, 23)},
      {registry / "Smanoli284__ShimCacheParser" / "SYSTEM", at(2017, 3, 12, 6, 59), at(2017, 3, 12, 1, 59)},
      {registry / "Smanoli284__ShimCacheParser" / "SYSTEM", at(2017, 11, 5, 7, 0), at(2017, 11, 5, 2, 0)},
  };
  if (pacific) {
    cases.push_back({*pacific, at(2017, 12, 1, 20, 0), at(2017, 12, 1, 12, 0)});
    cases.push_back({*pacific, at(2017, 7, 1, 20, 0), at(2017, 7, 1, 13, 0)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system.string());
    RegistryHiveFiles files;
    files.system = c.system;
    EXPECT_EQ(zoneOf(files).utcToLocal(c.utc), c.local);
  }
}

class ImageZoneFixture : public ::testing::Test {
 protected:
  // A SYSTEM hive in US Eastern as Windows 7 writes it, with the SOFTWARE hive's per-year
  // rules when `dynamic`.
  RegistryHiveFiles write(bool dynamic, std::uint32_t disabled = 0) {
    HiveWriter system;
    system.root().key(u"Select").dword(u"Current", 2);
    system.root()
        .key(u"ControlSet002\\Control\\TimeZoneInformation")
        .dword(u"Bias", 300)
        .dword(u"StandardBias", 0)
        .dword(u"DaylightBias", static_cast<std::uint32_t>(-60))
        .value(u"StandardStart", 3, korvane::testing::timeFieldsRule(11, 1, 2, 0))
        .value(u"DaylightStart", 3, korvane::testing::timeFieldsRule(3, 2, 2, 0))
        .string(u"TimeZoneKeyName", u"Eastern Standard Time")
        .dword(u"DynamicDaylightTimeDisabled", disabled);
    RegistryHiveFiles files;
    files.system = folder_.write("SYSTEM", system.build());
    if (dynamic) {
      HiveWriter software;
      software.root()
          .key(u"Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\Eastern Standard Time\\Dynamic DST")
          .dword(u"FirstEntry", 2006)
          .dword(u"LastEntry", 2007)
          .value(u"2006", 3, tzi(300, -60, 10, 5, 4, 1))
          .value(u"2007", 3, tzi(300, -60, 11, 1, 3, 2));
      files.software = folder_.write("SOFTWARE", software.build());
    }
    return files;
  }
  korvane::testing::TempFolder folder_;
};

TEST_F(ImageZoneFixture, PerYearRulesApplyWhenTheSoftwareHiveHasThem) {
  // 2006-03-20: daylight time under today's rule, not under 2006's (it began on 2 April).
  const FileTime march2006 = at(2006, 3, 20, 12, 0);
  EXPECT_EQ(zoneOf(write(true)).utcToLocal(march2006), at(2006, 3, 20, 7, 0));
  EXPECT_EQ(zoneOf(write(false)).utcToLocal(march2006), at(2006, 3, 20, 8, 0));
  EXPECT_EQ(zoneOf(write(true)).utcToLocal(at(2021, 7, 1, 12, 0)), at(2021, 7, 1, 8, 0));
  // "Adjust for daylight saving time automatically" off: standard time all year.
  EXPECT_EQ(zoneOf(write(true, 1)).utcToLocal(at(2021, 7, 1, 12, 0)), at(2021, 7, 1, 7, 0));
}

TEST_F(ImageZoneFixture, NoSystemHiveNoZone) {
  ImageRegistry registry(RegistryHiveFiles{});
  EXPECT_FALSE(imagedTimeZone(registry));
  // The service over that: UTC, in the image's own text form.
  ImageTimeService utc{TimeZone()};
  SystemTime fields = *calendarOfFileTime(at(2021, 7, 1, 12, 0));
  SystemTime local;
  ASSERT_TRUE(utc.utcToLocal(fields, local));
  EXPECT_EQ(utc.formatShortDate(local) + u" " + utc.formatTime(local), u"2021-07-01 12:00:00");
}

}  // namespace
}  // namespace korvane::platform::image
