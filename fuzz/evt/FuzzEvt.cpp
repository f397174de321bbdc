// Classic .Evt files from arbitrary bytes: the ring walk, and every record read back through
// the published layout.

#include <cstddef>
#include <cstdint>

#include "formats/evt/EventLogRecord.h"
#include "formats/evt/Reader.h"

using namespace korvane::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  evt::EvtReader reader(ByteView(data, size));
  while (reader.next()) evt::parseEventLogRecord(reader.record());
  return 0;
}
