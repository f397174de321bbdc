#pragma once
// The task cache's "DynamicInfo" value (in the SOFTWARE hive, key
// "Microsoft\Windows NT\CurrentVersion\Schedule\TaskCache\Tasks\{id}"): the scheduler's
// run-time state of one task. 28 bytes on Windows 7, 36 on Windows 8 and later:
//   0 version (3)   4 registration time   12 last run time   20 task state   24 last result
//   28 (36-byte form) last successful completion time
// Times are UTC FILETIMEs; 0 when the task never ran.

#include <cstdint>
#include <optional>

#include "base/Types.h"
#include "formats/common/ByteView.h"

namespace korvane::formats::task {

struct DynamicInfo {
  std::uint32_t version = 0;
  FileTime registrationTime = 0;
  FileTime lastRunTime = 0;
  std::uint32_t taskState = 0;
  std::uint32_t lastResult = 0;
  FileTime lastSuccessTime = 0;  // 0 in the 28-byte form
};

// Nothing when the value is too short to hold the last run time (fewer than 20 bytes).
std::optional<DynamicInfo> readDynamicInfo(ByteView value);

}  // namespace korvane::formats::task
