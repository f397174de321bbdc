#pragma once
// Streaming reader of a classic .Evt file: the records from the oldest to the end-of-file record,
// following the ring past the end of the file, a record split by the end of the file joined
// again. The records are already EVENTLOGRECORDs and are handed over as they are.
//
//   EvtReader reader(bytes);
//   while (reader.next()) use(reader.record());
//
// Where the ring starts and ends comes from the end-of-file record when the log is dirty (its
// header is stale) or the header's end offset does not point at one; from the header otherwise.
// A damaged stretch of the ring is skipped up to the next whole record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/common/ByteView.h"
#include "formats/evt/FileHeader.h"

namespace korvane::formats::evt {

struct EvtStats {
  std::uint64_t records = 0;
  std::uint32_t damagedStretches = 0;  // runs of bytes that held no whole record
  std::uint64_t bytesSkipped = 0;
  bool endOfFileRecordFound = false;
  bool headerStale = false;  // the end-of-file record disagreed with the header
};

class EvtReader {
 public:
  explicit EvtReader(ByteView file);

  bool isEvt() const { return header_.has_value(); }
  const std::optional<FileHeader>& header() const { return header_; }

  // Moves to the next record; false after the last.
  bool next();
  // The current record (valid until the next call).
  ByteView record() const { return record_; }
  // Where the current record starts in the file.
  std::size_t recordOffset() const { return recordOffset_; }

  const EvtStats& stats() const { return stats_; }

 private:
  std::size_t ringSize() const { return file_.size() - kFileHeaderSize; }
  // The file offset `distance` bytes further along the ring from `offset`.
  std::size_t advance(std::size_t offset, std::size_t distance) const;
  std::optional<std::uint32_t> ringU32(std::size_t offset) const;
  // The record at `offset` when it is whole (joined when split); sets record_.
  bool takeRecord(std::size_t offset);
  bool fillerToEnd(std::size_t offset) const;

  ByteView file_;
  std::optional<FileHeader> header_;
  EvtStats stats_;
  std::size_t position_ = 0;
  std::optional<std::size_t> end_;  // the end-of-file record's offset
  std::size_t walked_ = 0;          // bytes of the ring passed so far
  bool done_ = false;
  ByteView record_;
  std::size_t recordOffset_ = 0;
  std::vector<std::uint8_t> joined_;
};

}  // namespace korvane::formats::evt
