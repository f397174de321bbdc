#pragma once
// The records ReadEventLogW puts into its buffer: whole EVENTLOGRECORDs lying back to back from
// the buffer's start, each stepped over by its length.
//
//   RecordBuffer records(bytesRead);
//   while (records.next()) use(records.record(), records.header());
//
// Windows hands over only whole records. A record whose length fits but whose fields do not
// check (see readEventLogRecordHeader) is stepped over and counted; a length that is shorter
// than a record can be or runs past the buffer ends the walk, since nothing after it can be
// found.

#include <cstdint>

#include "formats/common/ByteView.h"
#include "formats/evt/EventLogRecord.h"

namespace korvane::formats::evt {

class RecordBuffer {
 public:
  explicit RecordBuffer(ByteView buffer) : buffer_(buffer) {}

  // Moves to the next whole record; false at the end of the buffer or at a length that cannot
  // be stepped over.
  bool next();
  ByteView record() const { return record_; }
  const EventLogRecordHeader& header() const { return header_; }

  std::uint32_t refused() const { return refused_; }
  // True when the walk ended on a length that was not a record's rather than at the buffer's end.
  bool cutShort() const { return cutShort_; }

 private:
  ByteView buffer_;
  std::size_t position_ = 0;
  ByteView record_;
  EventLogRecordHeader header_;
  std::uint32_t refused_ = 0;
  bool cutShort_ = false;
};

}  // namespace korvane::formats::evt
