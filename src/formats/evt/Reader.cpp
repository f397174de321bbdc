#include "formats/evt/Reader.h"

#include "formats/evt/EventLogRecord.h"

namespace korvane::formats::evt {
namespace {

// The filler Windows writes into the space at the end of the file that is too small to start a
// record in.
constexpr std::uint32_t kFiller = 0x00000027;

}  // namespace

EvtReader::EvtReader(ByteView file) : file_(file) {
  header_ = readFileHeader(file);
  if (!header_ || file.size() < kFileHeaderSize + kEndOfFileRecordSize) {
    done_ = true;
    return;
  }
  // The end-of-file record: where the header says, unless the log is dirty; else found by a scan.
  std::optional<std::size_t> eof;
  const bool dirty = (header_->flags & file_flags::dirty) != 0;
  if (!dirty && readEndOfFileRecord(file, header_->endOffset)) eof = header_->endOffset;
  if (!eof) eof = findEndOfFileRecord(file);
  std::size_t begin = header_->startOffset;
  if (eof) {
    const EndOfFileRecord r = *readEndOfFileRecord(file, *eof);
    stats_.endOfFileRecordFound = true;
    stats_.headerStale = r.beginRecord != header_->startOffset || *eof != header_->endOffset;
    begin = r.beginRecord;
    end_ = eof;
  }
  if (begin < kFileHeaderSize || begin >= file.size() || begin % 4 != 0) begin = kFileHeaderSize;
  position_ = begin;
}

std::size_t EvtReader::advance(std::size_t offset, std::size_t distance) const {
  const std::size_t ring = ringSize();
  return kFileHeaderSize + (offset - kFileHeaderSize + distance % ring) % ring;
}

std::optional<std::uint32_t> EvtReader::ringU32(std::size_t offset) const {
  if (file_.has(offset, 4)) return file_.u32(offset);
  return std::nullopt;  // records and their fields stay DWORD-aligned, so this is not reached
}

bool EvtReader::takeRecord(std::size_t offset) {
  const auto length = ringU32(offset);
  if (!length || *length < kRecordFixedSize + 4 || *length > ringSize() || *length % 4 != 0) return false;
  if (ringU32(advance(offset, 4)) != kRecordSignature) return false;
  if (ringU32(advance(offset, *length - 4)) != *length) return false;
  if (file_.has(offset, *length)) {
    record_ = *file_.sub(offset, *length);
  } else {
    // Split by the end of the file: the rest follows the header.
    const std::size_t first = file_.size() - offset;
    joined_.assign(file_.data() + offset, file_.data() + file_.size());
    const auto rest = file_.sub(kFileHeaderSize, *length - first);
    if (!rest) return false;
    joined_.insert(joined_.end(), rest->data(), rest->data() + rest->size());
    record_ = ByteView(joined_.data(), joined_.size());
  }
  recordOffset_ = offset;
  return true;
}

bool EvtReader::fillerToEnd(std::size_t offset) const {
  for (; offset + 4 <= file_.size(); offset += 4)
    if (file_.u32(offset) != kFiller) return false;
  return true;
}

bool EvtReader::next() {
  if (done_) return false;
  bool skipping = false;
  while (walked_ < ringSize()) {
    if (end_ && position_ == *end_) break;
    if (!end_ && readEndOfFileRecord(file_, position_)) break;
    if (takeRecord(position_)) {
      const std::size_t length = record_.size();
      position_ = advance(position_, length);
      walked_ += length;
      ++stats_.records;
      return true;
    }
    // Filler (or too little room for a record's length) up to the end of the file: the ring
    // goes on after the header.
    const std::size_t room = file_.size() - position_;
    if (room < 8 || fillerToEnd(position_)) {
      walked_ += room;
      position_ = kFileHeaderSize;
      continue;
    }
    if (!end_) break;  // without an end-of-file record, the first gap ends the log
    // Damage: look for the next whole record, a DWORD at a time.
    if (!skipping) {
      skipping = true;
      ++stats_.damagedStretches;
    }
    stats_.bytesSkipped += 4;
    walked_ += 4;
    position_ = advance(position_, 4);
  }
  done_ = true;
  return false;
}

}  // namespace korvane::formats::evt
