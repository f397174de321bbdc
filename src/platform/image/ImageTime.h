#pragma once
// Time in offline mode: "local" is the imaged system's own zone (its SYSTEM hive's
// TimeZoneInformation, with the SOFTWARE hive's per-year rules), never this machine's, so the
// same evidence gives the same timeline anywhere; UTC when the image has no zone. Dates and
// times are written "YYYY-MM-DD" and "HH:MM:SS". The clock is this machine's.

#include <memory>
#include <optional>

#include "base/TimeZone.h"
#include "platform/Registry.h"
#include "platform/TimeService.h"

namespace korvane::platform::image {

// The zone of the installation whose hives `registry` reads; nothing without a SYSTEM hive
// (or without its TimeZoneInformation key).
std::optional<TimeZone> imagedTimeZone(Registry& registry);

class ImageTimeService final : public TimeService {
 public:
  // `formats` writes dates and times when given (this machine's formats in the Windows build).
  explicit ImageTimeService(TimeZone zone, std::shared_ptr<TimeService> formats = nullptr)
      : zone_(std::move(zone)), formats_(std::move(formats)) {}
  bool utcToLocal(const SystemTime& utc, SystemTime& local) override;
  bool localToUtc(const SystemTime& local, SystemTime& utc) override;
  // The zone's standard offset: an image has no "now" of its own.
  FileTime utcToLocalNowOffset(FileTime utc) override;
  FileTime localToUtcNowOffset(FileTime local) override;
  std::u16string formatShortDate(const SystemTime& time) override;
  std::u16string formatTime(const SystemTime& time) override;

 private:
  TimeZone zone_;
  std::shared_ptr<TimeService> formats_;
};

class SystemClock final : public Clock {
 public:
  FileTime now() override;
};

// A clock that stands still at a given time (tests, and reproducible reports).
class FixedClock final : public Clock {
 public:
  explicit FixedClock(FileTime time) : time_(time) {}
  FileTime now() override { return time_; }
  void set(FileTime time) { time_ = time; }

 private:
  FileTime time_;
};

}  // namespace korvane::platform::image
