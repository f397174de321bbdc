#pragma once
// Time-zone rules and the user's date and time formats.

#include <string>

#include "base/Types.h"

namespace korvane::platform {

class TimeService {
 public:
  virtual ~TimeService() = default;
  // SystemTimeToTzSpecificLocalTime with the current zone's rules for that date.
  virtual bool utcToLocal(const SystemTime& utc, SystemTime& local) = 0;
  // TzSpecificLocalTimeToSystemTime.
  virtual bool localToUtc(const SystemTime& local, SystemTime& utc) = 0;
  // FileTimeToLocalFileTime / LocalFileTimeToFileTime: the offset in force now.
  virtual FileTime utcToLocalNowOffset(FileTime utc) = 0;
  virtual FileTime localToUtcNowOffset(FileTime local) = 0;
  // GetDateFormatW(DATE_SHORTDATE) and GetTimeFormatW of the user's default locale.
  virtual std::u16string formatShortDate(const SystemTime& time) = 0;
  virtual std::u16string formatTime(const SystemTime& time) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // GetSystemTimeAsFileTime: now, in UTC.
  virtual FileTime now() = 0;
};

}  // namespace korvane::platform
