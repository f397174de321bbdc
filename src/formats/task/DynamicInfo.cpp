/*
 * Reads fields at fixed offsets: the first 20 bytes must be present, and each later field reads as
 * zero when the value ends before it, so 28- and 36-byte forms both parse.
 */
#include "formats/task/DynamicInfo.h"

namespace korvane::formats::task {

std::optional<DynamicInfo> readDynamicInfo(ByteView value) {
  if (!value.has(0, 20)) return std::nullopt;
  DynamicInfo info;
  info.version = *value.u32(0);
  info.registrationTime = *value.u64(4);
  info.lastRunTime = *value.u64(12);
  info.taskState = value.u32(20).value_or(0);
  info.lastResult = value.u32(24).value_or(0);
  info.lastSuccessTime = value.u64(28).value_or(0);
  return info;
}

}  // namespace korvane::formats::task
