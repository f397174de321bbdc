/*
 * Checks the classic .Evt reader against logs built by the test EvtWriter. Each record EvtReader
 * returns is copied out and compared byte for byte with evtRecordBytes of the same record. Cases
 * cover several ring layouts, a dirty header, damaged records and files that are not logs.
 * parseEventLogRecord and RecordBuffer are checked on single records and on back-to-back buffers.
 * A corpus file pins the record count, the number range and the first record's fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "formats/evt/EventLogRecord.h"
#include "formats/evt/Reader.h"
#include "formats/evt/RecordBuffer.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/EvtWriter.h"

namespace korvane::formats::evt {
namespace {

using korvane::testing::EvtLog;
using korvane::testing::EvtRecord;
using korvane::testing::evtRecordBytes;
using korvane::testing::writeEvt;
using ByteVector = std::vector<std::uint8_t>;

// FILETIME ticks (100 ns) at the Unix epoch.
constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ULL;

EvtRecord classicRecord(std::uint32_t number, std::u16string source, std::vector<std::u16string> strings,
                        std::uint32_t eventId = 7036, std::uint16_t eventType = 4) {
  EvtRecord r;
  r.recordNumber = number;
  // Seconds since 1970 of 1,000,000,000 plus the record number, in 100 ns ticks. For record 1 that
  // is 1,000,000,001 s times 10^7 ticks.
  r.timeGenerated = r.timeWritten = kFileTimeOf1970 + (1000000000ULL + number) * 10000000ULL;
  r.eventId = eventId;
  r.eventType = eventType;
  r.source = std::move(source);
  r.computer = u"WKS";
  r.strings = std::move(strings);
  return r;
}

// `count` records numbered from `first`, as a log lays them out, and each record's bytes.
EvtLog someLog(std::uint32_t first, int count) {
  EvtLog log;
  log.firstRecordNumber = first;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t n = first + static_cast<std::uint32_t>(i);
    // The second string grows with n % 7, so records differ in size; for n = 3 it is "running
    // xxx".
    log.records.push_back(classicRecord(n, u"Service Control Manager", {u"Telnet", u"running " + std::u16string(n % 7, u'x')}));
  }
  return log;
}

// The bytes the reader should return, in log order.
std::vector<ByteVector> recordBytes(const EvtLog& log) {
  std::vector<ByteVector> out;
  for (const EvtRecord& r : log.records) out.push_back(evtRecordBytes(r, r.recordNumber));
  return out;
}

// Copies every record EvtReader yields until next() fails. Stats are filled only when asked for.
std::vector<ByteVector> readAll(const ByteVector& file, EvtStats* stats = nullptr) {
  EvtReader reader(ByteView(file.data(), file.size()));
  std::vector<ByteVector> out;
  while (reader.next()) out.emplace_back(reader.record().data(), reader.record().data() + reader.record().size());
  if (stats) *stats = reader.stats();
  return out;
}

TEST(EvtReader, RecordsInRingOrder) {
  const EvtLog records = someLog(1, 5);
  // start 0x30 is the first byte after the header; any other start marks the log as wrapped.
  const struct {
    const char* what;
    std::uint32_t fileSize, start, fillerBelow;
  } cases[] = {
      {"from just after the header", 4096, 0x30, 0},
      // Starting near the end of the file: a record is split by it and joined again.
      {"split by the end of the file", 1024, 1024 - 200, 0},
      // Too little room at the end for the next record: filler, then the ring goes on after the header.
      {"filler at the end of the file", 1024, 1024 - 200, 160},
  };
  for (const auto& c : cases) {
    EvtLog log = records;
    log.maxFileSize = c.fileSize;
    log.wrapped = c.start != 0x30;
    log.wrapOffset = c.start;
    log.fillerBelow = c.fillerBelow;
    EvtStats stats;
    // Whatever the layout, records come back in log order, joined where the file end split them.
    EXPECT_EQ(readAll(writeEvt(log), &stats), recordBytes(log)) << c.what;
    EXPECT_TRUE(stats.endOfFileRecordFound) << c.what;
    EXPECT_FALSE(stats.headerStale) << c.what;
  }
}

TEST(EvtReader, DirtyLogTrustsItsEndOfFileRecord) {
  // Six records from number 10 in a 2 KiB file.
  EvtLog log = someLog(10, 6);
  log.maxFileSize = 2048;
  log.dirty = true;
  // The header still describes the log as it was after the third record.
  log.headerRecords = 3;
  EvtStats stats;
  // All six records come back although the header names three, and the reader reports the header
  // as stale.
  EXPECT_EQ(readAll(writeEvt(log), &stats), recordBytes(log));
  EXPECT_TRUE(stats.headerStale);
}

TEST(EvtReader, EmptyLogAndOtherFiles) {
  EvtLog empty;
  empty.maxFileSize = 4096;
  // An empty log yields no record, and filler of 'A' bytes is not taken for a log.
  EXPECT_TRUE(readAll(writeEvt(empty)).empty());
  const ByteVector junk(4096, 0x41);
  EvtReader reader(ByteView(junk.data(), junk.size()));
  EXPECT_FALSE(reader.isEvt());
  EXPECT_FALSE(reader.next());
  // A file only header-sized, all zero, yields nothing.
  const ByteVector tiny(0x30, 0);
  EXPECT_TRUE(readAll(tiny).empty());
}

TEST(EvtReader, DamagedRecordIsSkipped) {
  const EvtLog log = someLog(1, 4);
  const auto records = recordBytes(log);
  std::vector<std::size_t> offsets;
  // offsets receives each record's start in the file.
  ByteVector file = writeEvt(log, &offsets);
  file[offsets[1] + 4] = 'X';  // the second record's signature
  EvtStats stats;
  const auto read = readAll(file, &stats);
  // Only the damaged record is lost, and it counts as one damaged stretch.
  EXPECT_EQ(read, (std::vector<ByteVector>{records[0], records[2], records[3]}));
  EXPECT_EQ(stats.damagedStretches, 1u);

  // Without an end-of-file record, the damage ends the log.
  file = writeEvt(log);
  // Bytes 20 and 21 of the header give the end-of-file record's offset; two bytes are enough in a
  // 4 KiB file.
  const std::size_t eof = file[20] | file[21] << 8;
  // Zeroing that record's word at offset 4 leaves the log with no end-of-file record.
  file[eof + 4] = 0;
  file[offsets[2] + 4] = 'X';
  // With the third record damaged, reading stops after the second.
  EXPECT_EQ(readAll(file), (std::vector<ByteVector>{records[0], records[1]}));
}

TEST(EvtReader, RecordLayoutReadsBack) {
  // An event ID with high bits set, type 2 and three strings, one of them empty.
  const ByteVector bytes = evtRecordBytes(classicRecord(42, u"EventLog", {u"a", u"", u"ccc"}, 0x80001775u, 2), 42);
  const auto view = parseEventLogRecord(ByteView(bytes.data(), bytes.size()));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->length, bytes.size());
  EXPECT_EQ(view->recordNumber, 42u);
  EXPECT_EQ(view->eventId, 0x80001775u);
  EXPECT_EQ(view->eventType, 2);
  EXPECT_EQ(toUtf8(view->sourceName), "EventLog");
  EXPECT_EQ(toUtf8(view->computerName), "WKS");
  ASSERT_EQ(view->strings.size(), 3u);
  EXPECT_EQ(toUtf8(view->strings[2]), "ccc");
  // Damaged lengths and offsets are refused.
  ByteVector bad = bytes;
  // The last four bytes repeat the length; a changed copy makes the record refused.
  bad[bad.size() - 4] ^= 1;
  EXPECT_FALSE(parseEventLogRecord(ByteView(bad.data(), bad.size())));
  bad = bytes;
  bad[52] = 0xFF;  // data offset
  EXPECT_FALSE(parseEventLogRecord(ByteView(bad.data(), bad.size())));
  // Strings said to start inside the fixed part: the record stands, without strings.
  bad = bytes;
  // Bytes 36 to 39 hold the strings' offset; 8 falls inside the fixed part.
  bad[36] = 8;
  bad[37] = bad[38] = bad[39] = 0;
  const auto stringless = parseEventLogRecord(ByteView(bad.data(), bad.size()));
  ASSERT_TRUE(stringless);
  EXPECT_TRUE(stringless->strings.empty());
  EXPECT_EQ(toUtf8(stringless->sourceName), "EventLog");
}

// ReadEventLogW's buffer: whole records back to back. One whose fields do not check is stepped
// over; a length that no record can have ends the walk.
TEST(RecordBuffer, WalksWholeRecordsAndStopsAtImpossibleLengths) {
  const auto records = recordBytes(someLog(1, 3));
  struct Case {
    const char* what;
    std::size_t damagedRecord;
    std::function<void(ByteVector&)> damage;
    std::vector<std::uint32_t> numbers;
    std::uint32_t refused;
    bool cutShort;
  };
  // refused counts records stepped over; cutShort says the walk ended at a length no record can
  // have.
  const Case cases[] = {
      {"whole records", 0, [](ByteVector&) {}, {1, 2, 3}, 0, false},
      {"a bad signature is passed over", 1, [](ByteVector& r) { r[4] = 'X'; }, {1, 3}, 1, false},
      {"a bad copy of the length is passed over", 1, [](ByteVector& r) { r[r.size() - 4] ^= 1; }, {1, 3}, 1, false},
      {"a length below the fixed part ends the walk", 1, [](ByteVector& r) { r[0] = 20, r[1] = 0; }, {1}, 0, true},
      {"a length past the buffer ends the walk", 2, [](ByteVector& r) { r[1] = 0x7F; }, {1, 2}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ByteVector buffer;
    for (std::size_t i = 0; i < records.size(); ++i) {
      ByteVector r = records[i];
      if (i == c.damagedRecord) c.damage(r);
      buffer.insert(buffer.end(), r.begin(), r.end());
    }
    RecordBuffer walk(ByteView(buffer.data(), buffer.size()));
    std::vector<std::uint32_t> numbers;
    while (walk.next()) numbers.push_back(walk.header().recordNumber);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(walk.refused(), c.refused);
    EXPECT_EQ(walk.cutShort(), c.cutShort);
  }
}

TEST(EvtCorpus, DirtyWrappedSystemLogOfWindowsXp) {
  // Runs only where the corpus is available.
  KORVANE_REQUIRE_CORPUS();
  const auto bytes = korvane::testing::readFileBytes(korvane::testing::corpusRoot() / "evt/log2timeline__plaso/SysEvent.Evt");
  ASSERT_FALSE(bytes.empty());
  EvtReader reader(ByteView(bytes.data(), bytes.size()));
  std::uint32_t count = 0, first = 0, last = 0;
  while (reader.next()) {
    const auto view = parseEventLogRecord(reader.record());
    ASSERT_TRUE(view);
    if (count == 0) {
      first = view->recordNumber;
      EXPECT_EQ(toUtf8(view->sourceName), "LSASRV");
      EXPECT_EQ(toUtf8(view->computerName), "WKS-WINXP32BIT");
      EXPECT_EQ(view->eventId, 0x8000A001u);
      EXPECT_EQ(view->eventType, 2);
      ASSERT_EQ(view->strings.size(), 2u);
      EXPECT_EQ(toUtf8(view->strings[0]), "cifs/CONTROLLER");
    }
    last = view->recordNumber;
    ++count;
  }
  // As evtexport counts them: records 1392 to 7454, the newest ones past the stale header's end.
  EXPECT_EQ(count, 6063u);
  EXPECT_EQ(first, 1392u);
  EXPECT_EQ(last, 7454u);
  // The newest records lie past where the header says the log ends.
  EXPECT_TRUE(reader.stats().headerStale);
}

}  // namespace
}  // namespace korvane::formats::evt
