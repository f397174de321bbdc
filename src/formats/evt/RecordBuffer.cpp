/*
 * Steps through back-to-back records by their leading length. Position moves past a record before
 * its header is checked, so a refused record is skipped, while an impossible length ends the walk.
 */
#include "formats/evt/RecordBuffer.h"

namespace korvane::formats::evt {

bool RecordBuffer::next() {
  while (position_ < buffer_.size()) {
    const ByteView rest = buffer_.from(position_);
    const auto length = rest.u32(0);
    if (!length || *length < kRecordFixedSize + 4 || *length > rest.size()) {
      cutShort_ = true;
      position_ = buffer_.size();
      return false;
    }
    position_ += *length;
    if (const auto header = readEventLogRecordHeader(rest)) {
      header_ = *header;
      record_ = *rest.sub(0, *length);
      return true;
    }
    ++refused_;
  }
  return false;
}

}  // namespace korvane::formats::evt
