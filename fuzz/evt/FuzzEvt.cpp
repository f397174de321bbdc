// Classic .Evt files from arbitrary bytes: the ring walk, and every record read back through
// the published layout; the same bytes as a ReadEventLogW buffer, walked as the classic reader
// walks it.

#include <cstddef>
#include <cstdint>

#include "formats/evt/EventLogRecord.h"
#include "formats/evt/Reader.h"
#include "formats/evt/RecordBuffer.h"

using namespace korvane::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  evt::EvtReader reader(ByteView(data, size));
  while (reader.next()) evt::parseEventLogRecord(reader.record());
  evt::RecordBuffer buffer(ByteView(data, size));
  std::u16string source;
  while (buffer.next()) {
    evt::readSourceName(buffer.record(), buffer.header(), source);
    evt::readInsertionStrings(buffer.record(), buffer.header().length, buffer.header().stringOffset,
                              buffer.header().numStrings);
  }
  return 0;
}
