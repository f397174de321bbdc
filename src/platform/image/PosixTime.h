#pragma once
// Time for the Linux program: the process's time zone (TZ) with the C library's rules, the
// text "YYYY-MM-DD HH:MM:SS", and the system clock.

#include "platform/TimeService.h"

namespace korvane::platform::image {

class PosixTimeService final : public TimeService {
 public:
  PosixTimeService();
  bool utcToLocal(const SystemTime& utc, SystemTime& local) override;
  bool localToUtc(const SystemTime& local, SystemTime& utc) override;
  FileTime utcToLocalNowOffset(FileTime utc) override;
  FileTime localToUtcNowOffset(FileTime local) override;
  std::u16string formatShortDate(const SystemTime& time) override;
  std::u16string formatTime(const SystemTime& time) override;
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
