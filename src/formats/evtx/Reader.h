#pragma once
// Streaming reader of an EVTX file: walks every 64 KiB slot after the file header that carries a
// chunk signature, up to the end of the file (whatever the header's often stale chunk count says),
// and every record in each chunk, one record at a time. Memory: the caller's bytes (a mapped
// file) plus the state of the current chunk (its parsed templates) and one record's scratch.
//
//   EvtxReader reader(bytes);
//   std::u16string xml;
//   while (reader.next()) {
//     xml.clear();
//     if (reader.renderXml(xml)) use(reader.record().id, xml);
//   }
//
// The chunks may also come from a ChunkSource one at a time (a file read 64 KiB at a time), the
// reader then holding the file header block and one chunk.
//
// Damage stays local: a slot without a chunk signature is skipped, a chunk whose checksums are
// wrong is still read, a record whose header is damaged ends its chunk's walk, and a record whose
// binary XML is damaged is left out (render answers false). stats() and damage() say what was
// skipped and where.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/common/ByteView.h"
#include "formats/evtx/Chunk.h"
#include "formats/evtx/EventFields.h"
#include "formats/evtx/Expansion.h"
#include "formats/evtx/FileHeader.h"
#include "formats/evtx/Record.h"
#include "formats/evtx/TextBuffer.h"
#include "formats/evtx/TextPlans.h"

namespace korvane::formats::evtx {

struct ReaderStats {
  std::uint32_t chunkSlots = 0;       // 64 KiB slots after the file header (the last may be cut short)
  std::uint32_t chunks = 0;           // slots with a chunk signature
  std::uint32_t unusedSlots = 0;      // slots of zero bytes (never written)
  std::uint32_t damagedSlots = 0;     // slots that are neither
  std::uint32_t checksumErrors = 0;   // chunks whose header or records checksum is wrong (still read)
  std::uint32_t chunksCutShort = 0;   // chunks whose record walk ended at a damaged record
  std::uint64_t records = 0;          // records with a whole header
  std::uint64_t damagedRecords = 0;   // records whose binary XML could not be expanded
};

enum class DamageKind : std::uint8_t {
  damagedSlot,        // no chunk signature, not empty
  badChecksum,        // a chunk's header or records checksum is wrong
  damagedRecordHeader,  // the walk of a chunk stopped here
  damagedRecordXml,   // a record whose binary XML could not be expanded
};

struct DamageNote {
  DamageKind kind = DamageKind::damagedSlot;
  std::uint32_t chunk = 0;
  std::uint64_t fileOffset = 0;
  std::uint64_t recordId = 0;  // damagedRecordXml
};

// Where a reader's chunks come from when it does not hold the whole file.
class ChunkSource {
 public:
  virtual ~ChunkSource() = default;
  // The bytes of chunk slot `slot` (kChunkSize of them; fewer for a last slot the file cuts
  // short), valid until the next call; nothing when they cannot be read.
  virtual std::optional<ByteView> chunk(std::uint32_t slot) = 0;
};

class EvtxReader {
 public:
  static constexpr std::size_t kMaxDamageNotes = 100;

  // `verifyChecksums` computes the chunks' checksums for the statistics; reading never depends
  // on them.
  explicit EvtxReader(ByteView file, bool verifyChecksums = false);
  // A file of `fileSize` bytes whose header block (or as much of it as the file has) is
  // `headerBlock`, its chunks from `chunks`.
  EvtxReader(ByteView headerBlock, std::uint64_t fileSize, ChunkSource& chunks, bool verifyChecksums = false);

  // Where a chunk could not be read from the source (the file offset); the reading ended there.
  std::optional<std::uint64_t> readFailedAt() const { return readFailedAt_; }

  // True when the bytes start with the file signature, or a chunk follows the header block.
  bool isEvtx() const { return isEvtx_; }
  const std::optional<FileHeader>& header() const { return header_; }

  // Moves to the next record whose header is whole; false at the end of the file.
  bool next();
  const RecordHeader& record() const { return record_; }
  std::uint64_t recordFileOffset() const { return chunkOffset_ + recordOffset_; }
  std::uint32_t chunkIndex() const { return chunkIndex_; }

  // The current record's event XML, appended to `out`; false (the record counted as damaged)
  // when its binary XML is damaged, `out` then holding part of it.
  bool renderXml(std::u16string& out);
  // The same in the reader's own buffer, `xml` viewing it until the next rendering.
  bool renderXml(std::u16string_view& xml);
  // The current record's fields; false as above.
  bool readFields(EventFields& fields);
  // The current record's System EventID (what readFields gives as eventId), expanding no further
  // than that element; false as above.
  bool readEventId(std::uint32_t& eventId);
  // The current record's binary XML into any expansion sink (Expansion.h).
  template <class Sink>
  bool expand(Sink& sink) {
    const std::size_t begin = recordOffset_ + kRecordHeaderSize;
    if (expansion_.expand(begin, recordOffset_ + record_.size - 4, sink)) return true;
    noteDamagedRecord();
    return false;
  }

  const ReaderStats& stats() const { return stats_; }
  const std::vector<DamageNote>& damage() const { return damage_; }

 private:
  bool enterChunk(std::uint32_t slot);
  void note(DamageKind kind, std::uint64_t offset, std::uint64_t recordId = 0);
  void noteDamagedRecord();

  ByteView file_;
  ChunkSource* source_ = nullptr;
  std::optional<std::uint64_t> readFailedAt_;
  bool verifyChecksums_;
  bool isEvtx_ = false;
  std::optional<FileHeader> header_;
  ReaderStats stats_;
  std::vector<DamageNote> damage_;
  Expansion expansion_;
  TextPlans xmlPlans_;  // the current chunk's, for renderXml
  TextBuffer xml_;

  std::uint32_t nextSlot_ = 0;
  bool inChunk_ = false;
  std::uint32_t chunkIndex_ = 0;
  std::uint64_t chunkOffset_ = 0;
  ByteView chunk_;
  std::optional<ChunkHeader> chunkHeader_;
  std::size_t nextRecordOffset_ = 0;
  std::size_t recordsEnd_ = 0;
  std::size_t recordOffset_ = 0;
  RecordHeader record_;
  std::uint64_t damagedNoted_ = ~0ull;
};

}  // namespace korvane::formats::evtx
