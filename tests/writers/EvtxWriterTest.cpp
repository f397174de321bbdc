/*
 * Checks the EVTX writer against evtxexport and evtxinfo, against the pyevtx binding plus an
 * independent CRC check, and against the project's EvtxReader. baseEvent supplies the minimum
 * System fields, and everyValueType adds one Data item per value kind. Tests write events to a
 * temporary file or to bytes, then compare rendered XML, fields read back, or a script's text line
 * by line. A large test fills several chunks and uses the EvtxLayout the writer reports to predict
 * chunk ranges and template definitions. Smaller tests cover header flags, the name hash and
 * refusal of an oversized record.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Oracle.h"
#include "base/Text.h"
#include "formats/evtx/Reader.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/EvtxWriter.h"

namespace korvane::testing {
namespace {

constexpr std::uint64_t kCreated = 132000000001234567ULL;  // 2019-04-17T18:40:00.1234567Z
constexpr std::uint64_t kSecond = 10000000ULL;

// A minimal event with provider, id 1, creation time, channel and computer; the tests copy it and
// vary fields.
EvtxEvent baseEvent() {
  EvtxEvent e;
  e.provider = u"Microsoft-Windows-Test";
  e.eventId = 1;
  e.timeCreated = kCreated;
  e.channel = u"Application";
  e.computer = u"WIN10-PC";
  return e;
}

// Every value type the writer offers, each in a named Data item. Signed values are positive:
// libevtx 20181227 renders negative ones as if they were sign and magnitude (-5 as -123).
EvtxEvent everyValueType() {
  EvtxEvent e = baseEvent();
  e.version = 2;
  e.level = 2;
  e.task = 12;
  e.opcode = 3;
  e.keywords = 0x8020000000000000ULL;
  e.processId = 4;
  e.threadId = 88;
  // Edge cases ride along: a string needing XML escaping, a null value, an empty string and an
  // item without a name.
  e.eventData = {{u"S", EvtxValue::string(u"a & <b>")},
                 {u"I8", EvtxValue::int8(5)},
                 {u"U8", EvtxValue::uint8(200)},
                 {u"I16", EvtxValue::int16(300)},
                 {u"U16", EvtxValue::uint16(60000)},
                 {u"I32", EvtxValue::int32(70000)},
                 {u"U32", EvtxValue::uint32(4000000000u)},
                 {u"I64", EvtxValue::int64(5000000000LL)},
                 {u"U64", EvtxValue::uint64(18000000000000000000ULL)},
                 {u"H32", EvtxValue::hexInt32(0x3e7)},
                 {u"H64", EvtxValue::hexInt64(0x1234567890ULL)},
                 {u"B", EvtxValue::boolean(true)},
                 {u"Bin", EvtxValue::binary({0xDE, 0xAD})},
                 {u"G", EvtxValue::guid("{00112233-4455-6677-8899-aabbccddeeff}")},
                 {u"Sid", EvtxValue::sid("S-1-5-21-1-2-3-500")},
                 {u"FT", EvtxValue::fileTime(kCreated)},
                 {u"ST", EvtxValue::systemTime(kCreated)},
                 {u"Absent", EvtxValue::null()},
                 {u"Empty", EvtxValue::string(u"")},
                 {u"", EvtxValue::string(u"unnamed")}};
  return e;
}

// evtxexport's rendering of everyValueType(): every field written comes back.
const char* kEveryValueTypeXml = R"(<Event xmlns="http://schemas.microsoft.com/win/2004/08/events/event">
  <System>
    <Provider Name="Microsoft-Windows-Test"/>
    <EventID>1</EventID>
    <Version>2</Version>
    <Level>2</Level>
    <Task>12</Task>
    <Opcode>3</Opcode>
    <Keywords>0x8020000000000000</Keywords>
    <TimeCreated SystemTime="2019-04-17T18:40:00.123456700Z"/>
    <EventRecordID>1</EventRecordID>
    <Correlation/>
    <Execution ProcessID="4" ThreadID="88"/>
    <Channel>Application</Channel>
    <Computer>WIN10-PC</Computer>
    <Security/>
  </System>
  <EventData>
    <Data Name="S">a &amp; &lt;b&gt;</Data>
    <Data Name="I8">5</Data>
    <Data Name="U8">200</Data>
    <Data Name="I16">300</Data>
    <Data Name="U16">60000</Data>
    <Data Name="I32">70000</Data>
    <Data Name="U32">4000000000</Data>
    <Data Name="I64">5000000000</Data>
    <Data Name="U64">18000000000000000000</Data>
    <Data Name="H32">0x000003e7</Data>
    <Data Name="H64">0x0000001234567890</Data>
    <Data Name="B">true</Data>
    <Data Name="Bin">DEAD</Data>
    <Data Name="G">{00112233-4455-6677-8899-AABBCCDDEEFF}</Data>
    <Data Name="Sid">S-1-5-21-1-2-3-500</Data>
    <Data Name="FT">2019-04-17T18:40:00.123456700Z</Data>
    <Data Name="ST">2019-04-17T18:40:00.123Z</Data>
    <Data Name="Empty"/>
    <Data>unnamed</Data>
  </EventData>
</Event>
)";

// Runs evtxexport in XML mode and returns its output from the first <Event onward. A nonzero exit
// is recorded as a failure, but the text is still returned so the caller's comparison shows it. If
// no event appears, the whole output comes back unchanged.
std::string exportXml(const std::filesystem::path& path) {
  const ToolOutput out = runTool("evtxexport", {"-f", "xml", path.string()});
  EXPECT_EQ(out.exitCode, 0) << out.text;
  // Drop the banner line and the blank line after it.
  const std::size_t start = out.text.find("<Event");
  return start == std::string::npos ? out.text : out.text.substr(start);
}

TEST(EvtxWriter, EvtxexportRendersEveryValueType) {
  KORVANE_REQUIRE_TOOL("evtxexport");
  TempFolder folder;
  const auto path = folder.write("Application.evtx", writeEvtx({everyValueType()}));
  // The null Absent item yields no Data element at all. The system time is rendered to
  // milliseconds while the file time keeps its full precision, and the output ends with one blank
  // line.
  EXPECT_EQ(exportXml(path), std::string(kEveryValueTypeXml) + "\n");
}

TEST(EvtxWriter, TheEvtxReaderReadsEveryFieldBack) {
  EvtxEvent e = everyValueType();
  // These fields are left unset by everyValueType, so they are filled here to give each a value to
  // compare.
  e.qualifiers = 16384;
  e.providerGuid = "{fc65ddd8-d6ef-4962-83d5-6e5cfe9ce148}";
  e.eventSourceName = u"Test Source";
  e.userSid = "S-1-5-18";
  e.recordId = 41;
  // A second event follows to check that record ids continue after the explicit 41.
  const Bytes bytes = writeEvtx({e, baseEvent()});
  formats::evtx::EvtxReader reader(formats::ByteView(bytes), true);
  ASSERT_TRUE(reader.isEvtx());
  ASSERT_TRUE(reader.next());
  formats::evtx::EventFields fields;
  ASSERT_TRUE(reader.readFields(fields));
  EXPECT_EQ(fields.provider, e.provider);
  EXPECT_EQ(fields.eventSourceName, e.eventSourceName);
  // With both a provider and an event source name set, sourceName() gives the event source name.
  EXPECT_EQ(fields.sourceName(), u"Test Source");
  EXPECT_EQ(fields.eventId, e.eventId);
  EXPECT_EQ(fields.qualifiers, e.qualifiers);
  EXPECT_EQ(fields.version, e.version);
  EXPECT_EQ(fields.level, e.level);
  EXPECT_EQ(fields.task, e.task);
  EXPECT_EQ(fields.opcode, e.opcode);
  EXPECT_EQ(fields.keywords, e.keywords);
  EXPECT_EQ(fields.created, e.timeCreated);
  EXPECT_EQ(fields.recordId, 41u);
  EXPECT_EQ(fields.channel, e.channel);
  EXPECT_EQ(fields.computer, e.computer);
  EXPECT_EQ(fields.userSid, sidFromText("S-1-5-18"));
  const std::vector<std::u16string> strings = fields.stringList();
  // The string list follows Data order: the escaped string comes first and the unnamed item last.
  ASSERT_FALSE(strings.empty());
  EXPECT_EQ(strings.front(), u"a & <b>");
  EXPECT_EQ(strings.back(), u"unnamed");
  std::u16string xml;
  ASSERT_TRUE(reader.renderXml(xml));
  // The reader's own XML quotes attributes with single quotes, unlike evtxexport.
  EXPECT_NE(xml.find(u"<Data Name='U32'>4000000000</Data>"), std::u16string::npos) << toUtf8(xml);
  EXPECT_NE(xml.find(u"<Data Name='G'>{00112233-4455-6677-8899-AABBCCDDEEFF}</Data>"), std::u16string::npos) << toUtf8(xml);

  ASSERT_TRUE(reader.next());
  // The second event sets no record id and gets 42, one past the first's explicit 41.
  EXPECT_EQ(reader.record().id, 42u);
  EXPECT_FALSE(reader.next());
  EXPECT_EQ(reader.stats().checksumErrors, 0u);
  EXPECT_EQ(reader.stats().damagedRecords, 0u);
}

TEST(EvtxWriter, UserDataAndOptionalSystemFields) {
  KORVANE_REQUIRE_TOOL("evtxexport");
  EvtxEvent e = baseEvent();
  e.provider = u"Microsoft-Windows-Eventlog";
  e.providerGuid = "{fc65ddd8-d6ef-4962-83d5-6e5cfe9ce148}";
  e.eventSourceName = u"EventLog";
  e.eventId = 104;
  e.qualifiers = 16384;
  e.userSid = "S-1-5-18";
  e.recordId = 77;
  // The UserData tree nests three children under LogFileCleared: one with text, one empty, and one
  // with an attribute and a system time.
  EvtxElement cleared{u"LogFileCleared", {{u"xmlns", u"http://manifests.microsoft.com/win/2004/08/windows/eventlog"}}, {}, {}};
  cleared.children.push_back({u"SubjectUserName", {}, EvtxValue::string(u"alice"), {}});
  cleared.children.push_back({u"BackupPath", {}, {}, {}});
  cleared.children.push_back({u"Time", {{u"Kind", u"local"}}, EvtxValue::systemTime(kCreated), {}});
  e.userData = cleared;
  TempFolder folder;
  const auto path = folder.write("System.evtx", writeEvtx({e}));
  const std::string xml = exportXml(path);
  // Each fragment is searched on its own, so the order of the System lines is not tested, while
  // the UserData block must match whole, indentation included. The GUID, given in lower case, is
  // expected back in upper case.
  for (const char* expected :
       {R"(<Provider Name="Microsoft-Windows-Eventlog" Guid="{FC65DDD8-D6EF-4962-83D5-6E5CFE9CE148}" EventSourceName="EventLog"/>)",
        R"(<EventID Qualifiers="16384">104</EventID>)", R"(<EventRecordID>77</EventRecordID>)",
        R"(<Security UserID="S-1-5-18"/>)",
        "  <UserData>\n    <LogFileCleared xmlns=\"http://manifests.microsoft.com/win/2004/08/windows/eventlog\">\n"
        "      <SubjectUserName>alice</SubjectUserName>\n      <BackupPath/>\n"
        "      <Time Kind=\"local\">2019-04-17T18:40:00.123Z</Time>\n    </LogFileCleared>\n  </UserData>\n"})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
}

// pyevtx's view of every record, and an independent check of the file's structure: the
// header's and every chunk's CRC-32 (zlib), the chunk count, the records' chunks.
const char* kPyevtxScript = R"(
import sys, struct, zlib, pyevtx
data = open(sys.argv[1], 'rb').read()
header = data[:4096]
print('header-crc', struct.unpack('<I', header[124:128])[0] == zlib.crc32(header[:120]))
chunks = (len(data) - 4096) // 65536
print('chunks', chunks, struct.unpack('<H', header[42:44])[0], 'next-id', struct.unpack('<Q', header[24:32])[0])
for i in range(chunks):
    c = data[4096 + i * 65536:4096 + (i + 1) * 65536]
    free = struct.unpack('<I', c[48:52])[0]
    ok = struct.unpack('<I', c[124:128])[0] == zlib.crc32(c[128:512], zlib.crc32(c[:120]))
    ok = ok and struct.unpack('<I', c[52:56])[0] == zlib.crc32(c[512:free])
    print('chunk', i, ok, struct.unpack('<QQ', c[24:40]))
f = pyevtx.file()
f.open(sys.argv[1])
print('records', f.number_of_records)
for i in range(f.number_of_records):
    r = f.get_record(i)
    # libevtx spells the provider GUID in upper case in some chunks and lower case in others.
    guid = r.provider_identifier.lower() if r.provider_identifier else None
    print(r.identifier, r.event_identifier, r.event_identifier_qualifiers, r.event_level, guid,
          r.source_name, r.computer_name, r.user_security_identifier, r.get_written_time_as_integer(), list(r.strings))
)";

TEST(EvtxWriter, RecordsSpillIntoNewChunksAndEveryFieldComesBack) {
  KORVANE_REQUIRE_PYTHON_MODULE("pyevtx");
  // 240 events of two shapes, each record near a kilobyte: several chunks, each of which
  // defines both templates again in its first records of them.
  std::vector<EvtxEvent> events;
  std::string expected;
  for (int i = 0; i < 240; ++i) {
    EvtxEvent e = baseEvent();
    // Two shapes alternate: even i has id 6005 and one unnamed Data item, odd i has id 6006 with
    // Param1 and Param2.
    e.eventId = static_cast<std::uint16_t>(6005 + i % 2);
    e.level = static_cast<std::uint8_t>(i % 5);
    e.timeCreated = kCreated + i * kSecond;
    if (i % 3 == 0) e.qualifiers = 0x8000;
    if (i % 4 == 0) e.providerGuid = "{fc65ddd8-d6ef-4962-83d5-6e5cfe9ce148}";
    if (i % 7 == 0) e.userSid = "S-1-5-21-3623811015-3361044348-30300820-1013";
    e.writtenTime = e.timeCreated + kSecond;
    // Each text holds 400 to 449 'x' after its prefix, so 240 such records need several 65536-byte
    // chunks.
    const std::string text = "value " + std::to_string(i) + std::string(static_cast<std::size_t>(400 + i % 50), 'x');
    if (i % 2) {
      e.eventData = {{u"Param1", EvtxValue::string(u16(text))}, {u"Param2", EvtxValue::uint32(static_cast<std::uint32_t>(i))}};
    } else {
      e.eventData = {{u"", EvtxValue::string(u16(text))}};
    }
    events.push_back(e);
    // Builds the line the pyevtx script prints for record i + 1. An unset qualifier, GUID or SID
    // shows as None, and the strings appear in Python list form, the odd shape adding i as text.
    expected += std::to_string(i + 1) + " " + std::to_string(e.eventId) + " " +
                (e.qualifiers ? std::to_string(*e.qualifiers) : "None") + " " + std::to_string(e.level) + " " +
                (e.providerGuid.empty() ? "None" : "{fc65ddd8-d6ef-4962-83d5-6e5cfe9ce148}") + " " +
                "Microsoft-Windows-Test WIN10-PC " + (e.userSid.empty() ? "None" : e.userSid) + " " +
                std::to_string(e.writtenTime) + " ['" + text + "'" + (i % 2 ? ", '" + std::to_string(i) + "'" : "") + "]\n";
  }
  EvtxLayout layout;
  // layout receives the number of chunks used and, for each record, its chunk, id, offset, size
  // and whether it defines a template.
  const Bytes bytes = writeEvtx(events, {}, &layout);
  ASSERT_GE(layout.chunks, 3u);
  // The file is the header block plus whole chunks, which the script relies on when it counts
  // chunks from the file length.
  ASSERT_EQ(bytes.size(), kEvtxHeaderBlockSize + layout.chunks * kEvtxChunkSize);
  // Each chunk's first record of a shape carries the template; the others refer to it.
  std::string chunkLines;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> chunkIds(layout.chunks, {0, 0});
  std::vector<std::set<int>> shapesSeen(layout.chunks);
  for (const auto& record : layout.records) {
    auto& ids = chunkIds[record.chunk];
    // Record ids start at 1, so 0 marks a chunk with no record yet; the pair ends up holding the
    // chunk's first and last id.
    if (ids.first == 0) ids.first = record.id;
    ids.second = record.id;
    // Shapes alternate in the order written: id 1 is i = 0, the unnamed-data shape, and id 2 is
    // the two-parameter shape.
    const int shape = static_cast<int>((record.id - 1) % 2);
    // insert returns true only for a shape's first record in a chunk, and exactly that record must
    // define the template.
    EXPECT_EQ(record.definesTemplate, shapesSeen[record.chunk].insert(shape).second) << record.id;
    // Records start and end on eight-byte boundaries, as in every log of the corpus.
    EXPECT_EQ(record.offset % 8, 0u) << record.id;
    EXPECT_EQ(record.size % 8, 0u) << record.id;
  }
  // Each chunk must pass both CRC checks and cover the id range recorded in the layout.
  for (std::uint32_t c = 0; c < layout.chunks; ++c)
    chunkLines += "chunk " + std::to_string(c) + " True (" + std::to_string(chunkIds[c].first) + ", " +
                  std::to_string(chunkIds[c].second) + ")\n";

  TempFolder folder;
  const auto path = folder.write("Application.evtx", bytes);
  const ToolOutput out = runPython(kPyevtxScript, path);
  ASSERT_EQ(out.exitCode, 0) << out.text;
  // The header's chunk count must equal the real one, and the next record id is one past the last,
  // 241.
  const std::string header = "header-crc True\nchunks " + std::to_string(layout.chunks) + " " +
                             std::to_string(layout.chunks) + " next-id 241\n";
  EXPECT_EQ(out.text, header + chunkLines + "records 240\n" + expected);
}

TEST(EvtxWriter, HeaderStatesVersionFlagsAndStaleChunkCount) {
  KORVANE_REQUIRE_TOOL("evtxinfo");
  EvtxOptions options;
  options.minorVersion = 2;
  options.dirty = true;
  options.full = true;
  // A header chunk count of 0 is stored even though the file holds a chunk.
  options.headerChunkCount = 0;
  const Bytes bytes = writeEvtx({baseEvent(), baseEvent()}, options);
  // Offset 42 holds the header's chunk count, the same field the pyevtx script reads.
  EXPECT_EQ(bytes[42] | bytes[43] << 8, 0);
  // With dirty and full both set, the flags byte at 120 must read 3.
  EXPECT_EQ(bytes[120], 3);
  TempFolder folder;
  const auto path = folder.write("x.evtx", bytes);
  const ToolOutput out = runTool("evtxinfo", {path.string()});
  ASSERT_EQ(out.exitCode, 0) << out.text;
  // evtxinfo shows the writer's major version 3 together with the chosen minor version.
  EXPECT_NE(out.text.find("Version\t\t\t\t: 3.2"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("Is dirty"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("Is full"), std::string::npos) << out.text;
}

TEST(EvtxWriter, NameHashAsWindowsStoresIt) {
  // Hashes read from a log Windows wrote.
  EXPECT_EQ(evtxNameHash(u"Event"), 0x0CBA);
  EXPECT_EQ(evtxNameHash(u"xmlns"), 0x0FBC);
}

TEST(EvtxWriter, RecordTooLargeForAChunkIsRefused) {
  EvtxEvent e = baseEvent();
  // 70000 bytes of data cannot fit a 65536-byte chunk, so writeEvtx throws length_error instead of
  // writing a file.
  e.eventData = {{u"Big", EvtxValue::binary(Bytes(70000, 0x41))}};
  EXPECT_THROW(writeEvtx({e}), std::length_error);
}

}  // namespace
}  // namespace korvane::testing
