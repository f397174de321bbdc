/*
 * Walks an EVTX file slot by slot and record by record, the bytes coming either from one view of
 * the whole file or from a ChunkSource a chunk at a time. Both constructors decide whether the
 * input is EVTX and how many slots follow the header block. next() enters each slot through
 * enterChunk, which resets the per-chunk expansion state and template plans, and then hands out
 * records one at a time. The rendering and field methods expand only the record that next() last
 * returned, so next() must return true before they are called. Damage is counted in stats_, and
 * noted with its location up to kMaxDamageNotes.
 */
#include "formats/evtx/Reader.h"

#include <algorithm>

#include "formats/evtx/XmlRendering.h"

namespace korvane::formats::evtx {
namespace {

// Tells a never-written slot (all zeros) from a damaged one when no chunk header can be read.
bool allZero(ByteView bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes.data()[i] != 0) return false;
  return true;
}

}  // namespace

namespace {

std::uint32_t slotsOf(std::uint64_t fileSize) {
  if (fileSize <= kFileHeaderBlockSize) return 0;
  // Rounds up, so a file one byte longer than the header block plus one chunk has 2 slots, the
  // last cut short.
  return static_cast<std::uint32_t>((fileSize - kFileHeaderBlockSize + kChunkSize - 1) / kChunkSize);
}

}  // namespace

EvtxReader::EvtxReader(ByteView file, bool verifyChecksums) : file_(file), verifyChecksums_(verifyChecksums) {
  header_ = readFileHeader(file);
  // A missing or damaged file header still counts as EVTX when a chunk signature follows the
  // header block.
  isEvtx_ = header_.has_value() || hasChunkSignature(file_.from(kFileHeaderBlockSize));
  if (isEvtx_) stats_.chunkSlots = slotsOf(file_.size());
}

EvtxReader::EvtxReader(ByteView headerBlock, std::uint64_t fileSize, ChunkSource& chunks, bool verifyChecksums)
    : source_(&chunks), verifyChecksums_(verifyChecksums) {
  header_ = readFileHeader(headerBlock);
  const std::uint32_t slots = slotsOf(fileSize);
  isEvtx_ = header_.has_value();
  // Asks the source for chunk 0 only when the header fails and the file has at least one slot.
  if (!isEvtx_ && slots != 0) {
    const auto first = chunks.chunk(0);
    isEvtx_ = first && hasChunkSignature(*first);
  }
  if (isEvtx_) stats_.chunkSlots = slots;
}

void EvtxReader::note(DamageKind kind, std::uint64_t offset, std::uint64_t recordId) {
  // Past the cap, damage is still counted in stats_ but no longer noted.
  if (damage_.size() < kMaxDamageNotes) damage_.push_back(DamageNote{kind, chunkIndex_, offset, recordId});
}

void EvtxReader::noteDamagedRecord() {
  // Rendering the same record twice counts it once.
  const std::uint64_t at = recordFileOffset();
  // damagedNoted_ starts at ~0, which no record's file offset equals, so the first damaged record
  // is always counted.
  if (damagedNoted_ == at) return;
  damagedNoted_ = at;
  ++stats_.damagedRecords;
  note(DamageKind::damagedRecordXml, at, record_.id);
}

bool EvtxReader::enterChunk(std::uint32_t slot) {
  chunkIndex_ = slot;
  chunkOffset_ = kFileHeaderBlockSize + std::uint64_t{slot} * kChunkSize;
  if (source_) {
    const auto chunk = source_->chunk(slot);
    // A failed read sets readFailedAt_, which makes next() end the whole walk, not just skip this
    // slot.
    if (!chunk) {
      readFailedAt_ = chunkOffset_;
      return false;
    }
    chunk_ = *chunk;
  } else {
    const auto offset = static_cast<std::size_t>(chunkOffset_);
    // Since slot < chunkSlots, the offset lies inside the file; the last slot gets only the bytes
    // the file still has.
    chunk_ = *file_.sub(offset, std::min(kChunkSize, file_.size() - offset));
  }
  chunkHeader_ = readChunkHeader(chunk_);
  if (!chunkHeader_) {
    // Returning false leaves inChunk_ false, so next() goes on to the following slot.
    if (allZero(chunk_)) ++stats_.unusedSlots;
    else {
      ++stats_.damagedSlots;
      note(DamageKind::damagedSlot, chunkOffset_);
    }
    return false;
  }
  ++stats_.chunks;
  // A wrong checksum is only counted and noted; the chunk is still read.
  if (verifyChecksums_ &&
      (!chunkHeaderChecksumValid(chunk_, *chunkHeader_) || !chunkRecordsChecksumValid(chunk_, *chunkHeader_))) {
    ++stats_.checksumErrors;
    note(DamageKind::badChecksum, chunkOffset_);
  }
  // Templates and plans belong to one chunk, since definitions are referred to by their offset in
  // it, so both are reset before its first record.
  expansion_.beginChunk(chunk_);
  xmlPlans_.reset();
  nextRecordOffset_ = kChunkHeaderSize;
  // A free-space offset outside the chunk is itself damage: walk as far as records go.
  const std::size_t freeSpace = chunkHeader_->freeSpaceOffset;
  // For example, a free-space offset of 0 or one past the chunk's end gives recordsEnd_ =
  // chunk_.size().
  recordsEnd_ = (freeSpace >= kChunkHeaderSize && freeSpace <= chunk_.size()) ? freeSpace : chunk_.size();
  return true;
}

bool EvtxReader::next() {
  if (!isEvtx_) return false;
  for (;;) {
    if (!inChunk_) {
      if (stats_.chunkSlots == 0 || nextSlot_ >= stats_.chunkSlots || readFailedAt_) return false;
      inChunk_ = enterChunk(nextSlot_++);
      continue;
    }
    // Records lie before the free-space offset; what follows it is unused, or left over from the
    // chunk's previous use.
    const std::size_t offset = nextRecordOffset_;
    const auto header = offset < recordsEnd_ ? readRecordHeader(chunk_, offset) : std::nullopt;
    // A record must end at or before recordsEnd_, so nothing after the free-space offset is ever
    // handed out.
    if (header && offset + header->size <= recordsEnd_) {
      record_ = *header;
      recordOffset_ = offset;
      nextRecordOffset_ = offset + header->size;
      ++stats_.records;
      return true;
    }
    // The records end where no whole record follows. Before the free-space offset that means a
    // damaged record, which ends this chunk's walk.
    if (offset < recordsEnd_) {
      ++stats_.chunksCutShort;
      note(DamageKind::damagedRecordHeader, chunkOffset_ + offset);
    }
    inChunk_ = false;
  }
}

bool EvtxReader::renderXml(std::u16string& out) {
  xml_.clear();
  XmlWriter writer(xml_, &xmlPlans_);
  const bool ok = expand(writer);
  // Appended even when expansion fails, so `out` may hold a partial record.
  out.append(xml_.data(), xml_.size());
  return ok;
}

bool EvtxReader::renderXml(std::u16string_view& xml) {
  xml_.clear();
  XmlWriter writer(xml_, &xmlPlans_);
  const bool ok = expand(writer);
  // The view points into xml_, which the next rendering clears and overwrites.
  xml = xml_.view();
  return ok;
}

bool EvtxReader::readFields(EventFields& fields) {
  FieldsCollector collector(fields);
  collector.begin();
  return expand(collector);
}

bool EvtxReader::readEventId(std::uint32_t& eventId) {
  EventIdProbe probe;
  if (!expand(probe)) return false;
  // eventId is written only when expansion succeeds.
  eventId = probe.eventId();
  return true;
}

}  // namespace korvane::formats::evtx
