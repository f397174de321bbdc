/*
 * Reads the imaged installation's time zone from its registry hives and uses it for the offline
 * time service's conversions. imagedTimeZone builds a base rule from the SYSTEM hive's
 * TimeZoneInformation key. Unless automatic daylight saving is turned off, it then adds the
 * per-year rules stored under the zone's own entry in the SOFTWARE hive. ImageTimeService converts
 * calendar fields by way of a FileTime and that zone, and writes dates and times itself when no
 * formatting service was given. SystemClock reads this machine's clock.
 */
#include "platform/image/ImageTime.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "formats/common/ByteView.h"
#include "platform/RegistryValue.h"

namespace korvane::platform::image {
namespace {

// Opened under LocalMachine; the base rule and the zone's key name both come from here.
constexpr std::u16string_view kZoneKey = u"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation";
// Ends with a backslash so that the zone's key name can be appended directly, followed by
// "\Dynamic DST".
constexpr std::u16string_view kZonesKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\";

// A SYSTEMTIME as the registry stores it: eight little-endian WORDs.
std::optional<SystemTime> systemTimeAt(formats::ByteView bytes, std::size_t offset) {
  // All 16 bytes (eight WORDs) must lie past offset, so a short blob gives nothing rather than a
  // partial time; this check is also what keeps every u16 read below in range.
  if (!bytes.has(offset, 16)) return std::nullopt;
  SystemTime t;
  // This is SYSTEMTIME's field order, with the weekday third; timeFieldsValue maps the same 16
  // bytes in a different order.
  std::uint16_t* fields[] = {&t.year, &t.month, &t.dayOfWeek, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds};
  for (std::size_t i = 0; i < 8; ++i) *fields[i] = *bytes.u16(offset + 2 * i);
  return t;
}

// The SYSTEM hive keeps the kernel's form of the zone (RTL_TIME_ZONE_INFORMATION), whose dates
// are TIME_FIELDS: year, month, day, hour, minute, second, milliseconds, and the weekday last.
// (The SOFTWARE hive's REG_TZI_FORMAT blobs hold SYSTEMTIMEs.)
std::optional<SystemTime> timeFieldsValue(RegistryKey& key, std::u16string_view name) {
  std::uint32_t type = 0;
  // A missing value gives nothing, and the caller then substitutes a default-constructed
  // SystemTime.
  const auto data = readValue(key, name, type);
  if (!data) return std::nullopt;
  const formats::ByteView bytes(data->data(), data->size());
  if (!bytes.has(0, 16)) return std::nullopt;
  SystemTime t;
  // Weekday last, so the fourth WORD here is the day, where systemTimeAt would take it as the
  // weekday.
  std::uint16_t* fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds, &t.dayOfWeek};
  for (std::size_t i = 0; i < 8; ++i) *fields[i] = *bytes.u16(2 * i);
  return t;
}

// REG_TZI_FORMAT: Bias, StandardBias, DaylightBias, StandardDate, DaylightDate.
std::optional<TimeZoneRule> ruleOfTzi(const std::vector<std::uint8_t>& data) {
  const formats::ByteView bytes(data.data(), data.size());
  // The three 4-byte biases take offsets 0, 4 and 8, so StandardDate starts at 12 and, being 16
  // bytes long, DaylightDate starts at 28; the blob needs 44 bytes in all.
  const auto standard = systemTimeAt(bytes, 12);
  const auto daylight = systemTimeAt(bytes, 28);
  if (!standard || !daylight) return std::nullopt;
  // The biases are read without a check because the daylight date's check already covered every
  // byte up to 44.
  return TimeZoneRule{*bytes.i32(0), *bytes.i32(4), *bytes.i32(8), *standard, *daylight};
}

// The zone's per-year rules (Windows Vista SP1 and later), for the years FirstEntry-LastEntry.
void addDynamicRules(Registry& registry, std::u16string_view zoneName, TimeZone& zone) {
  std::unique_ptr<RegistryKey> key;
  // An empty name, or one containing a backslash, is refused, so the built path can only name a
  // direct subkey of Time Zones.
  if (zoneName.empty() || zoneName.find(u'\\') != std::u16string_view::npos ||
      registry.openKey(RegistryRoot::LocalMachine, std::u16string(kZonesKey) + std::u16string(zoneName) + u"\\Dynamic DST",
                       registry_access::read, key) != win_error::success)
    return;
  const auto first = readDwordValue(*key, u"FirstEntry");
  const auto last = readDwordValue(*key, u"LastEntry");
  // FirstEntry must not exceed LastEntry and both must lie within 1601 to 30827, so the cast to a
  // 16-bit year below cannot truncate. Example: FirstEntry 2006 and LastEntry 2010 try the five
  // values named "2006" through "2010".
  if (!first || !last || *first < 1601 || *last > 30827 || *first > *last) return;
  for (std::uint32_t year = *first; year <= *last; ++year) {
    std::uint32_t type = 0;
    // Each year's value is named by the year in decimal. A missing year is skipped, and a blob too
    // short for ruleOfTzi adds no rule.
    const auto data = readValue(*key, fromAscii(std::to_string(year)), type);
    if (!data) continue;
    if (const auto rule = ruleOfTzi(*data)) zone.addYear(static_cast<std::uint16_t>(year), *rule);
  }
}

// Zero-padded decimal: digits(987, 4) gives "0987"; a value wider than width is written in full.
std::u16string digits(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*u", width, value);
  return fromAscii(text);
}

}  // namespace

// Nothing when the key cannot be opened or has no Bias; the other values are optional and default
// to zero or a default-constructed SystemTime.
std::optional<TimeZone> imagedTimeZone(Registry& registry) {
  std::unique_ptr<RegistryKey> key;
  if (registry.openKey(RegistryRoot::LocalMachine, kZoneKey, registry_access::read, key) != win_error::success)
    return std::nullopt;
  const auto bias = readDwordValue(*key, u"Bias");
  if (!bias) return std::nullopt;
  TimeZoneRule rule;
  // Stored as a DWORD; the cast gives it back its sign, so zones east of UTC, whose bias is
  // negative, keep it.
  rule.bias = static_cast<std::int32_t>(*bias);
  rule.standardBias = static_cast<std::int32_t>(readDwordValue(*key, u"StandardBias").value_or(0));
  rule.daylightBias = static_cast<std::int32_t>(readDwordValue(*key, u"DaylightBias").value_or(0));
  rule.standardDate = timeFieldsValue(*key, u"StandardStart").value_or(SystemTime{});
  rule.daylightDate = timeFieldsValue(*key, u"DaylightStart").value_or(SystemTime{});
  // "Adjust for daylight saving time automatically" turned off: standard time all year.
  if (readDwordValue(*key, u"DynamicDaylightTimeDisabled").value_or(0) != 0) {
    // Only the daylight date is cleared and the biases stay; the per-year rules are not added
    // either.
    rule.daylightDate = SystemTime{};
    return TimeZone(rule);
  }
  TimeZone zone(rule);
  // If the name read is empty, addDynamicRules adds nothing and the zone keeps only its base rule.
  addDynamicRules(registry, readStringValue(*key, u"TimeZoneKeyName"), zone);
  return zone;
}

namespace {
// Calendar fields through one of the zone's conversions; false when any step has no answer.
template <typename Convert>
bool convertCalendar(const SystemTime& from, SystemTime& to, Convert convert) {
  // Fields become a FileTime, then go through the zone's conversion, then back to fields. A
  // nullopt at any step skips the later steps, and `to` is written only on success.
  const auto time = fileTimeOfCalendar(from);
  const auto converted = time ? convert(*time) : std::nullopt;
  const auto fields = converted ? calendarOfFileTime(*converted) : std::nullopt;
  if (!fields) return false;
  to = *fields;
  return true;
}
}  // namespace

bool ImageTimeService::utcToLocal(const SystemTime& utc, SystemTime& local) {
  // The lambda captures this, so the conversion uses the service's own zone, never this machine's.
  return convertCalendar(utc, local, [this](FileTime time) { return zone_.utcToLocal(time); });
}

bool ImageTimeService::localToUtc(const SystemTime& local, SystemTime& utc) {
  return convertCalendar(local, utc, [this](FileTime time) { return zone_.localToUtc(time); });
}

FileTime ImageTimeService::utcToLocalNowOffset(FileTime utc) {
  // Takes the rule for the year of the given instant and applies only bias plus standardBias,
  // never daylightBias. Example: a bias of 300 with standardBias 0 subtracts 300 minutes, that is
  // 18,000 seconds worth of ticks.
  const TimeZoneRule& rule = zone_.ruleFor(fileTimeToCalendar(utc).year);
  return utc - static_cast<FileTime>(static_cast<std::int64_t>(rule.bias + rule.standardBias) * 60 *
                                     static_cast<std::int64_t>(kTicksPerSecond));
}

FileTime ImageTimeService::localToUtcNowOffset(FileTime local) {
  // Adds back the same standard offset. The year comes from the local time, so near a year
  // boundary the rule chosen can differ from the one used for the opposite conversion.
  const TimeZoneRule& rule = zone_.ruleFor(fileTimeToCalendar(local).year);
  return local + static_cast<FileTime>(static_cast<std::int64_t>(rule.bias + rule.standardBias) * 60 *
                                       static_cast<std::int64_t>(kTicksPerSecond));
}

std::u16string ImageTimeService::formatShortDate(const SystemTime& t) {
  // A given formats service takes precedence; otherwise the date is written "YYYY-MM-DD" from
  // zero-padded fields.
  if (formats_) return formats_->formatShortDate(t);
  return digits(t.year, 4) + u"-" + digits(t.month, 2) + u"-" + digits(t.day, 2);
}

std::u16string ImageTimeService::formatTime(const SystemTime& t) {
  if (formats_) return formats_->formatTime(t);
  return digits(t.hour, 2) + u":" + digits(t.minute, 2) + u":" + digits(t.second, 2);
}

FileTime SystemClock::now() {
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // Microseconds since 1970 times 10 give 100-nanosecond ticks, which are added to the FileTime of
  // 1970; anything finer than a microsecond is dropped.
  return kFileTimeOf1970 + static_cast<FileTime>(since1970.count()) * 10;
}

}  // namespace korvane::platform::image
