/*
 * Builds classic .Evt event log images in memory for tests. evtRecordBytes lays out one record:
 * fixed fields sit at known offsets, and the variable parts are appended after them. writeEvt
 * first builds and numbers every record so their total size can be checked against the file. It
 * then places them and an end-of-file record around a ring that starts at the first record's
 * offset and continues at 0x30 past the file's end. The 0x30-byte header is filled in last, once
 * the end offset, the next record number and whether writing went round are known.
 */
#include "testlib/writers/EvtWriter.h"

#include <stdexcept>

namespace korvane::testing {
namespace {

// FILETIME counts 100-nanosecond ticks since 1601; this is the tick count at the start of 1970,
// the origin unixSeconds subtracts.
constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ULL;
constexpr std::uint32_t kSignature = 0x654C664C;  // "LfLe"

namespace flags {
constexpr std::uint32_t dirty = 0x1;
constexpr std::uint32_t wrapped = 0x2;
constexpr std::uint32_t archive = 0x8;
}  // namespace flags

// The size leads and trails the record as in every record, so 10 DWORDs make 0x28. After the four
// constant DWORDs come the ring's first offset, the end offset, the next number and the oldest
// number, which the header also carries.
Bytes endOfFileRecord(std::uint32_t firstOffset, std::uint32_t endOffset, std::uint32_t nextNumber,
                      std::uint32_t oldestNumber) {
  ByteWriter out;
  out.u32(kEvtEndOfFileSize).u32(0x11111111).u32(0x22222222).u32(0x33333333).u32(0x44444444);
  out.u32(firstOffset).u32(endOffset).u32(nextNumber).u32(oldestNumber).u32(kEvtEndOfFileSize);
  return out.take();
}

}  // namespace

// Times at or before 1970 clamp to 0 instead of wrapping; later ones are divided from ticks down
// to whole seconds, e.g. kFileTimeOf1970 + 25,000,000 gives 2.
std::uint32_t unixSeconds(std::uint64_t fileTime) {
  return fileTime <= kFileTimeOf1970 ? 0 : static_cast<std::uint32_t>((fileTime - kFileTimeOf1970) / 10000000ULL);
}

// The fixed fields go in with put32/put16 at their offsets within the first 56 bytes, while the
// variable parts are appended; each offset field is taken from out.size() just before the part it
// points to is appended.
Bytes evtRecordBytes(const EvtRecord& record, std::uint32_t recordNumber) {
  ByteWriter out(56);
  out.put32(4, kSignature);
  out.put32(8, recordNumber);
  out.put32(12, unixSeconds(record.timeGenerated));
  // A zero write time falls back to the generated time, so a record given only timeGenerated gets
  // equal times.
  out.put32(16, unixSeconds(record.timeWritten != 0 ? record.timeWritten : record.timeGenerated));
  out.put32(20, record.eventId);
  out.put16(24, record.eventType);
  out.put16(26, static_cast<std::uint16_t>(record.strings.size()));
  out.put16(28, record.category);
  // The SID, the strings and the data follow the computer name without alignment (as in the
  // XP logs of the corpus); only the record's end is padded to a DWORD.
  out.utf16(record.source, true).utf16(record.computer, true);
  // An empty SID text writes no SID bytes: length 0 at offset 40, while offset 44 still points
  // where a SID would start.
  const Bytes sid = record.userSid.empty() ? Bytes{} : sidFromText(record.userSid);
  out.put32(40, static_cast<std::uint32_t>(sid.size()));
  out.put32(44, static_cast<std::uint32_t>(out.size()));
  out.raw(sid);
  // The strings' offset is taken after the SID bytes, so with no SID it equals the SID offset.
  out.put32(36, static_cast<std::uint32_t>(out.size()));
  for (const std::u16string& text : record.strings) out.utf16(text, true);
  out.put32(48, static_cast<std::uint32_t>(record.data.size()));
  out.put32(52, static_cast<std::uint32_t>(out.size()));
  out.raw(record.data).align(4);
  // The length counts the trailing copy about to be added and is written both at the end and at
  // offset 0; e.g. 66 bytes so far align to 68, giving length 72.
  const auto length = static_cast<std::uint32_t>(out.size() + 4);
  out.u32(length);
  out.put32(0, length);
  return out.take();
}

Bytes writeEvt(const EvtLog& log, std::vector<std::size_t>* recordOffsets) {
  std::vector<Bytes> records;
  std::size_t recordsSize = 0;
  // A record with its own number restarts the count and unnumbered ones follow it; e.g. first
  // number 1 and records numbered 0, 10, 0 get 1, 10, 11, leaving nextNumber 12.
  std::uint32_t number = log.firstRecordNumber;
  std::uint32_t nextNumber = log.firstRecordNumber;
  for (const EvtRecord& record : log.records) {
    if (record.recordNumber != 0) number = record.recordNumber;
    records.push_back(evtRecordBytes(record, number));
    recordsSize += records.back().size();
    nextNumber = ++number;
  }

  // An unwrapped log's first record follows the header directly; a wrapped one starts at
  // wrapOffset.
  const std::uint32_t firstOffset = log.wrapped ? log.wrapOffset : kEvtHeaderSize;
  std::uint32_t fileSize = log.maxFileSize;
  // With no maxFileSize the ring holds exactly the records plus the end-of-file record.
  if (fileSize == 0) fileSize = static_cast<std::uint32_t>(kEvtHeaderSize + recordsSize + kEvtEndOfFileSize);
  const std::size_t ring = fileSize - kEvtHeaderSize;
  if (fileSize < kEvtHeaderSize || recordsSize + kEvtEndOfFileSize > ring)
    throw std::length_error("the event records do not fit the file");
  if (log.wrapped && (firstOffset < kEvtHeaderSize || firstOffset >= fileSize))
    throw std::invalid_argument("the wrap offset lies outside the file");

  // The records and the end-of-file record go round the ring from the first record's offset:
  // past the end of the file they continue at 0x30.
  ByteWriter out(fileSize);
  std::size_t pos = firstOffset;
  std::size_t used = 0;
  bool wentRound = false;
  // A position at the file's end is reported as 0x30, because the next byte written there goes to
  // the ring's start.
  const auto here = [&] { return static_cast<std::uint32_t>(pos == fileSize ? kEvtHeaderSize : pos); };
  // Counts every byte taken from the ring, records and filler alike, so a ring overfilled by
  // filler throws even though the first check passed.
  const auto use = [&](std::size_t count) {
    used += count;
    if (used > ring) throw std::length_error("the event records do not fit the file");
  };
  // Wraps byte by byte, so a record may be split across the file's end and 0x30.
  const auto write = [&](const Bytes& bytes) {
    use(bytes.size());
    for (const std::uint8_t b : bytes) {
      if (pos == fileSize) pos = kEvtHeaderSize, wentRound = true;
      out.bytes()[pos++] = b;
    }
  };
  // When fillerBelow is set and fewer than `need` bytes remain, they are counted as used, whole
  // DWORDs get 0x27 and writing resumes at 0x30; e.g. file 0x1000, pos 0xFF8, need 0x28: two
  // filler DWORDs.
  const auto fillIfShort = [&](std::size_t need) {
    if (log.fillerBelow == 0 || fileSize - pos >= need) return;
    use(fileSize - pos);
    for (; pos + 4 <= fileSize; pos += 4) out.put32(pos, 0x27);
    pos = kEvtHeaderSize;
    wentRound = true;
  };
  // The ring offset after each record, used for a dirty header's stale end.
  std::vector<std::uint32_t> recordEnds;
  for (const Bytes& record : records) {
    fillIfShort(log.fillerBelow);
    // Taken after any filler, so the offset is where the record really begins.
    if (recordOffsets) recordOffsets->push_back(here());
    write(record);
    recordEnds.push_back(here());
  }
  // The end-of-file record is checked against its own size rather than fillerBelow, so with filler
  // on it is never split.
  fillIfShort(kEvtEndOfFileSize);
  const std::uint32_t endOffset = here();
  // The oldest number is always the log's firstRecordNumber, whatever explicit record numbers were
  // given.
  write(endOfFileRecord(firstOffset, endOffset, nextNumber, log.firstRecordNumber));

  // The header: as of the last record, or, for a dirty log, as of `headerRecords` records.
  std::uint32_t headerEnd = endOffset;
  std::uint32_t headerNext = nextNumber;
  std::uint32_t headerFlags = 0;
  // A dirty header ends after record `headerRecords`, or at the first offset when that is 0. Its
  // next number is counted from firstRecordNumber. With headerRecords at or above the record
  // count, the header stays current apart from the flag.
  if (log.dirty) {
    headerFlags |= flags::dirty;
    if (log.headerRecords < log.records.size()) {
      headerEnd = log.headerRecords == 0 ? firstOffset : recordEnds[log.headerRecords - 1];
      headerNext = log.firstRecordNumber + static_cast<std::uint32_t>(log.headerRecords);
    }
  }
  // Set on request or whenever writing actually crossed the file's end.
  if (log.wrapped || wentRound) headerFlags |= flags::wrapped;
  if (log.archive) headerFlags |= flags::archive;
  // The header's size leads and trails it, at offsets 0 and 44, like a record's length.
  out.put32(0, kEvtHeaderSize);
  out.put32(4, kSignature);
  out.put32(8, 1);
  out.put32(12, 1);
  out.put32(16, firstOffset);
  out.put32(20, headerEnd);
  out.put32(24, headerNext);
  out.put32(28, log.firstRecordNumber);
  out.put32(32, fileSize);
  out.put32(36, headerFlags);
  out.put32(40, log.retention);
  out.put32(44, kEvtHeaderSize);
  return out.take();
}

}  // namespace korvane::testing
