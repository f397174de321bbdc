// Task reader: any bytes as a task document and as a DynamicInfo value.

#include <cstddef>
#include <cstdint>

#include "formats/task/DynamicInfo.h"
#include "formats/task/TaskDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::formats;
  (void)task::readTaskDefinition(ByteView(data, size));
  (void)task::readDynamicInfo(ByteView(data, size));
  return 0;
}
