#pragma once
// The classic event log interface: records handed over in the EVENTLOGRECORD layout.

#include <cstdint>
#include <memory>
#include <string_view>

namespace korvane::platform {

// An open log (OpenEventLogW / OpenBackupEventLogW); CloseEventLog when destroyed.
class ClassicLog {
 public:
  virtual ~ClassicLog() = default;
  // ReadEventLogW(EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ): as many whole records as fit
  // into `buffer`, oldest first, continuing where the last call stopped. False with `error` 122 and
  // `bytesNeeded` when the next record does not fit, 38 at the end of the log.
  virtual bool read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead,
                    std::uint32_t& bytesNeeded, std::uint32_t& error) = 0;
};

class ClassicEventLog {
 public:
  virtual ~ClassicEventLog() = default;
  // OpenEventLogW on the local computer ("System", "Application", "Security"); null on failure.
  virtual std::unique_ptr<ClassicLog> openLive(std::u16string_view logName) = 0;
  // OpenBackupEventLogW on a saved log file (.evtx, or .evt on older systems); null on failure.
  virtual std::unique_ptr<ClassicLog> openBackup(std::u16string_view path) = 0;
};

}  // namespace korvane::platform
