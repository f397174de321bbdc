/*
 * Round-trips event-log records written by writeEvt through the pyevt binding, the evtinfo tool
 * and the project's own EvtReader. sampleRecords builds varied records, and logCases wraps them in
 * a plain log, a wrapped ring and a dirty log. Each parameterised test writes a log and compares
 * what a reader gives back, field by field or as text. expectedByPyevt renders records into the
 * exact text the pyevt script prints. Two further tests check raw offsets in a wrapped file and in
 * a single record.
 */
#include <gtest/gtest.h>

#include <string>

#include "Oracle.h"
#include "base/Text.h"
#include "formats/evt/EventLogRecord.h"
#include "formats/evt/Reader.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/EvtWriter.h"

namespace korvane::testing {
namespace {

constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ULL;
// FILETIME ticks are 100 ns each, so one second is 10^7 ticks.
constexpr std::uint64_t kSecond = 10000000ULL;
constexpr std::uint64_t kBase = kFileTimeOf1970 + 1200000000ULL * kSecond;  // 2008-01-10

// Builds count records whose fields vary with i so that the set mixes the optional parts: a SID
// only when i % 3 == 1, data only for odd i, and 0 to 4 strings. Record i is generated i hours
// after kBase, and odd records are written one second after being generated.
std::vector<EvtRecord> sampleRecords(std::size_t count) {
  std::vector<EvtRecord> records;
  for (std::size_t i = 0; i < count; ++i) {
    EvtRecord r;
    r.timeGenerated = kBase + i * 3600 * kSecond;
    r.timeWritten = r.timeGenerated + (i % 2) * kSecond;
    // Every third record uses 0x8000176D; the others get distinct ids, e.g. i = 4 gives 0x40000000
    // + 1004 = 0x400003EC.
    r.eventId = (i % 3 == 0) ? 0x8000176Du : 0x40000000u + 1000 + static_cast<std::uint32_t>(i);
    r.eventType = static_cast<std::uint16_t>(i % 2 ? 2 : 4);
    r.category = static_cast<std::uint16_t>(i % 5);
    r.source = i % 2 ? u"Application Error" : u"EventLog";
    r.computer = u"XP-MACHINE";
    // libevt 20200926 rejects a SID that ends where the record's trailing length begins (no
    // strings, no data after it), which is how Windows lays such a record out; so the records
    // with a SID here also have strings.
    if (i % 3 == 1) r.userSid = "S-1-5-21-1004336348-1177238915-682003330-1003";
    // Records with a SID get at least one string: i = 1 gives 2, i = 4 gives 1, i = 7 gives 4. The
    // others get i % 4, so i = 0 has none.
    const std::size_t stringCount = (i % 3 == 1) ? 1 + i % 4 : i % 4;
    for (std::size_t s = 0; s < stringCount; ++s) r.strings.push_back(u16("string " + std::to_string(i) + "." + std::to_string(s)));
    // The third data byte is i, so each odd record's data differs.
    if (i % 2) r.data = {0xDE, 0xAD, static_cast<std::uint8_t>(i)};
    records.push_back(r);
  }
  return records;
}

const char* kPyevtScript = R"(
import sys, pyevt
f = pyevt.file()
f.open(sys.argv[1])
print('records', f.number_of_records)
def data(r):
    # libevt fails on records without data instead of answering none.
    try:
        return (r.data or b'').hex()
    except OSError:
        return ''
for i in range(f.number_of_records):
    r = f.get_record(i)
    print(r.identifier, r.get_creation_time_as_integer(), r.get_written_time_as_integer(), '%08x' % r.event_identifier,
          r.event_type, r.event_category, r.source_name, r.computer_name, r.user_security_identifier,
          '|'.join(r.strings), data(r))
)";

// Renders records as the pyevt script prints them. Record numbers count up from first, times
// appear as Unix seconds and the event id as eight hex digits. Strings are joined with '|', data
// is shown as lower-case hex, and an empty SID becomes Python's None. A record without data ends
// in a space after its strings.
std::string expectedByPyevt(const std::vector<EvtRecord>& records, std::uint32_t first) {
  std::string text = "records " + std::to_string(records.size()) + "\n";
  std::uint32_t number = first;
  for (const EvtRecord& r : records) {
    char id[16];
    std::snprintf(id, sizeof id, "%08x", r.eventId);
    std::string strings;
    for (std::size_t i = 0; i < r.strings.size(); ++i) strings += (i ? "|" : "") + toUtf8(r.strings[i]);
    std::string data;
    for (const auto b : r.data) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      data += hex;
    }
    text += std::to_string(number++) + " " + std::to_string(unixSeconds(r.timeGenerated)) + " " +
            std::to_string(unixSeconds(r.timeWritten)) + " " + id + " " + std::to_string(r.eventType) + " " +
            std::to_string(r.category) + " " + toUtf8(r.source) + " " + toUtf8(r.computer) + " " +
            (r.userSid.empty() ? "None" : r.userSid) + " " + strings + " " + data + "\n";
  }
  return text;
}

struct LogCase {
  const char* name;
  EvtLog log;
};

// Three logs: a plain one with default settings, a wrapped ring, and a dirty one whose header
// counts only two of its four records.
std::vector<LogCase> logCases() {
  std::vector<LogCase> cases;
  EvtLog plain;
  plain.records = sampleRecords(7);
  cases.push_back({"Plain", plain});

  // A ring of 0x400 bytes whose oldest record starts near its end: the records cross the end
  // of the file and go on at 0x30.
  EvtLog wrapped;
  wrapped.records = sampleRecords(5);
  // Numbering from 120 makes the next record number 125 after five records, which
  // WrappedRecordCrossesTheEndOfTheFile checks.
  wrapped.firstRecordNumber = 120;
  wrapped.maxFileSize = 0x400;
  wrapped.wrapped = true;
  wrapped.wrapOffset = 0x380;
  cases.push_back({"Wrapped", wrapped});

  EvtLog dirty;
  dirty.records = sampleRecords(4);
  dirty.maxFileSize = 0x1000;
  dirty.dirty = true;
  // With the header counting 2 of 4 records, the EvtReader test expects headerStale to be set.
  dirty.headerRecords = 2;
  cases.push_back({"Dirty", dirty});
  return cases;
}

class EvtLogs : public ::testing::TestWithParam<LogCase> {};

TEST_P(EvtLogs, PyevtReadsEveryRecordBack) {
  KORVANE_REQUIRE_PYTHON_MODULE("pyevt");
  const EvtLog& log = GetParam().log;
  TempFolder folder;
  const auto path = folder.write("SysEvent.Evt", writeEvt(log));
  const ToolOutput out = runPython(kPyevtScript, path);
  ASSERT_EQ(out.exitCode, 0) << out.text;
  // Record numbers are expected from firstRecordNumber upward, so the wrapped log prints 120 to
  // 124.
  EXPECT_EQ(out.text, expectedByPyevt(log.records, log.firstRecordNumber));
}

TEST_P(EvtLogs, EvtinfoReadsTheHeader) {
  KORVANE_REQUIRE_TOOL("evtinfo");
  const EvtLog& log = GetParam().log;
  TempFolder folder;
  const auto path = folder.write("SysEvent.Evt", writeEvt(log));
  const ToolOutput out = runTool("evtinfo", {path.string()});
  ASSERT_EQ(out.exitCode, 0) << out.text;
  // Only substrings of evtinfo's report are matched, so its other lines do not matter.
  EXPECT_NE(out.text.find("Number of records\t\t: " + std::to_string(log.records.size())), std::string::npos) << out.text;
  // Each flag line must appear exactly when the log sets that flag.
  EXPECT_EQ(out.text.find("Is dirty") != std::string::npos, log.dirty) << out.text;
  // libevt also calls every log whose records cross the end of the file "corrupted", the
  // wrapped XP log of the corpus included; that says nothing about the writer.
  EXPECT_EQ(out.text.find("Has wrapped") != std::string::npos, log.wrapped) << out.text;
}

TEST_P(EvtLogs, TheEvtReaderReadsEveryRecordBack) {
  const EvtLog& log = GetParam().log;
  const Bytes bytes = writeEvt(log);
  formats::evt::EvtReader reader{formats::ByteView(bytes)};
  ASSERT_TRUE(reader.isEvt());
  std::size_t i = 0;
  for (; reader.next(); ++i) {
    // ASSERT_LT stops the test before it indexes past the expected records if the reader yields
    // too many.
    ASSERT_LT(i, log.records.size());
    const EvtRecord& r = log.records[i];
    const auto read = formats::evt::parseEventLogRecord(reader.record());
    ASSERT_TRUE(read.has_value()) << i;
    EXPECT_EQ(read->recordNumber, log.firstRecordNumber + i);
    EXPECT_EQ(read->timeGenerated, unixSeconds(r.timeGenerated));
    EXPECT_EQ(read->timeWritten, unixSeconds(r.timeWritten));
    EXPECT_EQ(read->eventId, r.eventId);
    EXPECT_EQ(read->eventType, r.eventType);
    EXPECT_EQ(read->eventCategory, r.category);
    EXPECT_EQ(read->sourceName, r.source);
    EXPECT_EQ(read->computerName, r.computer);
    EXPECT_EQ(read->strings, r.strings);
    // The reader gives the SID in binary form, so the textual SID is converted with sidFromText; a
    // record without a SID must read back empty.
    EXPECT_EQ(Bytes(read->userSid.data(), read->userSid.data() + read->userSid.size()), r.userSid.empty() ? Bytes{} : sidFromText(r.userSid));
    EXPECT_EQ(Bytes(read->data.data(), read->data.data() + read->data.size()), r.data);
  }
  EXPECT_EQ(i, log.records.size());
  EXPECT_TRUE(reader.stats().endOfFileRecordFound);
  // The header is stale only when the log is dirty and counts fewer records than it holds: true
  // for Dirty (2 < 4), false for the other cases.
  EXPECT_EQ(reader.stats().headerStale, log.dirty && log.headerRecords < log.records.size());
  EXPECT_EQ(reader.stats().damagedStretches, 0u);
}

INSTANTIATE_TEST_SUITE_P(Writers, EvtLogs, ::testing::ValuesIn(logCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EvtWriter, WrappedRecordCrossesTheEndOfTheFile) {
  // Reuses logCases()[1], so that index must stay the wrapped log.
  EvtLog log = logCases()[1].log;
  const Bytes bytes = writeEvt(log);
  // The file is exactly the ring size, 0x400 bytes, even though the records wrap.
  ASSERT_EQ(bytes.size(), 0x400u);
  // The oldest record starts at the wrap offset; the end-of-file record lies in front of it,
  // after the records that went on at 0x30.
  const auto u32 = [&](std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(u32(0x380 + 4), 0x654C664Cu);
  // Header offset 16 holds the oldest record's position and offset 20 the end-of-file record's
  // position.
  EXPECT_EQ(u32(16), 0x380u);
  const std::uint32_t eof = u32(20);
  EXPECT_LT(eof, 0x380u);
  // The end-of-file record is recognised by its marker, and it repeats the oldest record's offset
  // at +20.
  EXPECT_EQ(u32(eof + 4), 0x11111111u);
  EXPECT_EQ(u32(eof + 20), 0x380u);
  EXPECT_EQ(u32(eof + 28), 125u);  // next record number
  EXPECT_EQ(u32(36), 0x2u);        // wrapped
}

// Builds one record numbered 9 and checks that each variable part follows the previous one without
// a gap.
TEST(EvtWriter, RecordLayout) {
  EvtRecord r;
  r.timeGenerated = kFileTimeOf1970 + 86400 * kSecond;
  r.eventId = 6005;
  r.source = u"EventLog";
  r.computer = u"PC";
  r.userSid = "S-1-5-18";
  r.strings = {u"a", u"bc"};
  r.data = {1, 2, 3};
  const Bytes bytes = evtRecordBytes(r, 9);
  const auto u32 = [&](std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
  };
  // A record is padded to a multiple of four bytes and carries its length both at its start and in
  // its last four bytes.
  EXPECT_EQ(bytes.size() % 4, 0u);
  EXPECT_EQ(u32(0), bytes.size());
  EXPECT_EQ(u32(bytes.size() - 4), bytes.size());
  // The generated time is stored as Unix seconds: one day after the epoch gives 86400.
  EXPECT_EQ(u32(12), 86400u);
  // Names are UTF-16 with a NUL each: "EventLog" and "PC" take 2 * (9 + 3) = 24 bytes after the
  // 56-byte fixed part, so the SID starts at 80.
  EXPECT_EQ(u32(44), 56u + 2 * (9 + 3));          // the SID right after the computer name
  EXPECT_EQ(u32(40), 12u);                       // S-1-5-18
  EXPECT_EQ(u32(36), u32(44) + 12);              // strings right after it
  // "a" and "bc" with their NULs take 2 * (2 + 3) = 10 bytes.
  EXPECT_EQ(u32(52), u32(36) + 2 * (2 + 3));     // data right after them
  EXPECT_EQ(bytes[56], 'E');                     // the source name at the fixed part's end
}

}  // namespace
}  // namespace korvane::testing
