/*
 * Tests the EVTX reader by building chunks with the test writer, then reading them back as XML
 * text, as fields for the classic view, and as statistics about damage. writeSystem and
 * classicEvent lay down a Windows-shaped template, and systemValues fills its 17 System
 * substitutions from a SystemValues. readAll reads each file twice, once from its whole bytes and
 * once chunk by chunk through CopiedChunks. It checks that both readings agree. readWith checks,
 * for every record, that the template-plan rendering and the token-by-token walk give the same
 * text and the same success. The tests then cover escaping, arrays, embedded binary XML, damaged
 * or unused chunks, left-over records, files that are not event logs, and crafted repetition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/Text.h"
#include "formats/evt/EventLogRecord.h"
#include "formats/evtx/ClassicView.h"
#include "formats/evtx/Reader.h"
#include "formats/evtx/XmlRendering.h"
#include "testlib/writers/EvtxWriter.h"
#include "CopiedChunks.h"

namespace korvane::formats::evtx {
namespace {

using korvane::testing::EvtxChunkWriter;
using korvane::testing::EvtxValue;
using korvane::testing::put32;
using korvane::testing::writeEvtxFile;
using ByteVector = korvane::testing::Bytes;

// The System part of an event in the shape Windows writes it, for template definitions.
// Substitutions: 0 Level, 1 Task, 2 Opcode, 3 Keywords, 4 TimeCreated, 5 EventRecordID,
// 6 ActivityID (optional), 7 ProcessID, 8 ThreadID, 9 Channel, 10 Computer, 11 UserID (optional),
// 12 Version (optional), 13 Provider Name, 14 EventID, 15 Qualifiers (optional),
// 16 EventSourceName (optional).
void writeSystem(EvtxChunkWriter& w) {
  // <Name>value</Name>, the value optional.
  const auto leaf = [&w](std::u16string_view name, std::uint16_t index, std::uint8_t type, bool optional = true) {
    // A leaf has no attributes, so its start tag closes at once and its only content is one
    // substitution. When that substitution is optional and its value is null, the whole element is
    // left out of the text, as Version is in the first test's record 1.
    w.openElement(name, false);
    w.closeStart();
    w.substitution(index, type, optional);
    w.endElement();
  };
  // <Name a="value" .../>, each value optional.
  const auto attributes = [&w](std::u16string_view name,
                               std::initializer_list<std::tuple<std::u16string_view, std::uint16_t, std::uint8_t>> list) {
    // Every attribute in the list is optional, so a null value drops only that attribute and the
    // element stays, rendered empty. systemValues never sets index 6, so the output shows
    // <Correlation/>.
    w.openElement(name, true);
    for (const auto& [attribute, index, type] : list) {
      w.attribute(attribute);
      w.substitution(index, type, true);
    }
    w.closeEmpty();
  };
  // The child order here is the element order of the rendered System text that the tests compare
  // against, so reordering these calls changes every expected string.
  w.openElement(u"System", false);
  w.closeStart();
  w.openElement(u"Provider", true);
  w.attribute(u"Name");
  // Provider Name is the one required attribute of System, unlike EventSourceName next to it.
  w.substitution(13, EvtxValue::String);
  w.attribute(u"EventSourceName");
  w.substitution(16, EvtxValue::String, true);
  w.closeEmpty();
  w.openElement(u"EventID", true);
  w.attribute(u"Qualifiers");
  w.substitution(15, EvtxValue::UInt16, true);
  w.closeStart();
  // The EventID text is required, while its Qualifiers attribute above is optional and disappears
  // when qualifiers is -1.
  w.substitution(14, EvtxValue::UInt16);
  w.endElement();
  leaf(u"Version", 12, EvtxValue::UInt8);
  leaf(u"Level", 0, EvtxValue::UInt8);
  leaf(u"Task", 1, EvtxValue::UInt16);
  leaf(u"Opcode", 2, EvtxValue::UInt8);
  leaf(u"Keywords", 3, EvtxValue::HexInt64);
  attributes(u"TimeCreated", {{u"SystemTime", 4, EvtxValue::FileTime}});
  leaf(u"EventRecordID", 5, EvtxValue::UInt64);
  attributes(u"Correlation", {{u"ActivityID", 6, EvtxValue::Guid}});
  attributes(u"Execution", {{u"ProcessID", 7, EvtxValue::UInt32}, {u"ThreadID", 8, EvtxValue::UInt32}});
  leaf(u"Channel", 9, EvtxValue::String);
  leaf(u"Computer", 10, EvtxValue::String);
  attributes(u"Security", {{u"UserID", 11, EvtxValue::Sid}});
  w.endElement();  // System
}

// Inputs for one System part; systemValues maps each field to its substitution index from
// writeSystem.
struct SystemValues {
  std::u16string provider = u"EventLog";
  std::u16string eventSourceName;  // empty: null
  std::uint16_t eventId = 6005;
  // An int rather than uint16_t, so -1 can mean null without taking one of the 0..65535 values.
  int qualifiers = -1;  // -1: null
  int version = -1;     // -1: null
  std::uint8_t level = 4;
  std::uint16_t task = 0;
  std::uint8_t opcode = 0;
  std::uint64_t keywords = 0x0080000000000000ULL;
  std::uint64_t created = 0;
  std::uint64_t recordId = 1;
  std::u16string channel = u"System";
  std::u16string computer = u"HOST";
  std::string userSid;  // empty: null
};

// Builds the 17-value substitution array in writeSystem's index order, leaving a slot
// default-constructed wherever a field holds its null marker.
std::vector<EvtxValue> systemValues(const SystemValues& s) {
  // Sized to 17 up front, so that callers can push extra values from index 17 on. Index 6,
  // ActivityID, is never assigned here.
  std::vector<EvtxValue> v(17);
  v[0] = EvtxValue::uint8(s.level);
  v[1] = EvtxValue::uint16(s.task);
  v[2] = EvtxValue::uint8(s.opcode);
  v[3] = EvtxValue::hexInt64(s.keywords);
  v[4] = EvtxValue::fileTime(s.created);
  v[5] = EvtxValue::uint64(s.recordId);
  // ProcessID and ThreadID are fixed, which is why every expected text has ProcessID='500'
  // ThreadID='600'.
  v[7] = EvtxValue::uint32(500);
  v[8] = EvtxValue::uint32(600);
  v[9] = EvtxValue::string(s.channel);
  v[10] = EvtxValue::string(s.computer);
  if (!s.userSid.empty()) v[11] = EvtxValue::sid(s.userSid);
  if (s.version >= 0) v[12] = EvtxValue::uint8(static_cast<std::uint8_t>(s.version));
  v[13] = EvtxValue::string(s.provider);
  v[14] = EvtxValue::uint16(s.eventId);
  if (s.qualifiers >= 0) v[15] = EvtxValue::uint16(static_cast<std::uint16_t>(s.qualifiers));
  if (!s.eventSourceName.empty()) v[16] = EvtxValue::string(s.eventSourceName);
  return v;
}

// A classic-style event: System, then EventData with one Data element per string (substitutions
// from 17 on) and, when `binary` is set, a Binary element.
void classicEvent(EvtxChunkWriter& w, const SystemValues& system, const std::vector<std::u16string>& strings,
                  const ByteVector& binary = {}) {
  w.fragmentHeader();
  // The key depends only on the number of strings and on whether binary is present. For example,
  // two strings with binary give "classic-2-binary", so records of the same shape share one
  // template definition.
  const std::u16string key = u"classic-" + fromAscii(std::to_string(strings.size())) + (binary.empty() ? u"" : u"-binary");
  auto values = systemValues(system);
  for (const auto& s : strings) values.push_back(EvtxValue::string(s));
  if (!binary.empty()) values.push_back(EvtxValue::binary(binary));
  const std::size_t count = strings.size();
  // count and withBinary are captured by value because the template lambda may be run after this
  // function's locals are gone.
  const bool withBinary = !binary.empty();
  w.templateInstance(
      key,
      [count, withBinary](EvtxChunkWriter& t) {
        t.openElement(u"Event", true);
        t.attribute(u"xmlns");
        t.text(u"http://schemas.microsoft.com/win/2004/08/events/event");
        t.closeStart();
        writeSystem(t);
        t.openElement(u"EventData", false);
        t.closeStart();
        for (std::size_t i = 0; i < count; ++i) {
          t.openElement(u"Data", false);
          t.closeStart();
          // The Data substitutions follow the 17 System ones: string i is value 17 + i, and the
          // binary value comes right after the last string.
          t.substitution(static_cast<std::uint16_t>(17 + i), EvtxValue::String);
          t.endElement();
        }
        if (withBinary) {
          t.openElement(u"Binary", false);
          t.closeStart();
          t.substitution(static_cast<std::uint16_t>(17 + count), EvtxValue::Binary);
          t.endElement();
        }
        t.endElement();  // EventData
        t.endElement();  // Event
      },
      values);
  w.endOfFragment();
}

// A FILETIME in 100-nanosecond ticks; the rendered SystemTime shows all seven sub-second digits,
// padded to nine as .681640600.
constexpr std::uint64_t kCreated = 131124751716816406ULL;  // 2016-07-08T18:12:51.6816406Z
// Ten million ticks are one second, so each record is written one second after it was created.
constexpr std::uint64_t kWritten = kCreated + 10000000ULL;

// The Event start tag that classicEvent's template renders, with its namespace attribute in single
// quotes.
const std::string kEventOpen = "<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'>";

// Qualifiers 32768 is 0x8000, which classicEventId later places in the high half of the classic
// id.
SystemValues system(std::uint64_t recordId) {
  SystemValues s;
  s.created = kCreated;
  s.recordId = recordId;
  s.qualifiers = 32768;
  return s;
}

// What one record gives: its id, the rendered text, whether rendering succeeded, and its
// classic-view fields.
struct ReadRecord {
  std::uint64_t id = 0;
  std::string xml;
  bool xmlOk = false;
  EventFields fields;
};

// Drains the reader with next(). For each record it renders the XML, checks the walk against it,
// and reads the fields, all before advancing.
std::vector<ReadRecord> readWith(EvtxReader& reader) {
  std::vector<ReadRecord> out;
  TextBuffer walked;
  while (reader.next()) {
    ReadRecord r;
    r.id = reader.record().id;
    std::u16string xml;
    r.xmlOk = reader.renderXml(xml);
    r.xml = toUtf8(xml);
    // Rendered from template plans, and token by token: the same text, whole or damaged.
    walked.clear();
    XmlWriter walker(walked);
    // The walk and the rendering must agree both on success and on text, even when a record is
    // damaged and the text is partial.
    EXPECT_EQ(reader.expand(walker), r.xmlOk) << r.id;
    EXPECT_EQ(toUtf8(walked.view()), r.xml) << r.id;
    // Fields are read after both renderings of the same record and before next() moves on.
    reader.readFields(r.fields);
    out.push_back(std::move(r));
  }
  return out;
}

// Every record of the file, read from its bytes and again a chunk at a time (the same records,
// text and statistics).
std::vector<ReadRecord> readAll(const ByteVector& file, ReaderStats* stats = nullptr) {
  EvtxReader reader(ByteView(file.data(), file.size()), true);
  std::vector<ReadRecord> out = readWith(reader);
  // The statistics from the first reading go back to the caller; the chunked reading only has to
  // match them.
  if (stats) *stats = reader.stats();
  // The second reader gets the same file through CopiedChunks, so any dependence on the whole-file
  // view shows up as a difference.
  CopiedChunks chunks(file);
  EvtxReader chunked = chunks.reader(true);
  const std::vector<ReadRecord> again = readWith(chunked);
  EXPECT_EQ(again.size(), out.size());
  for (std::size_t i = 0; i < std::min(again.size(), out.size()); ++i) {
    EXPECT_EQ(again[i].id, out[i].id);
    EXPECT_EQ(again[i].xml, out[i].xml);
    EXPECT_EQ(again[i].xmlOk, out[i].xmlOk);
  }
  const ReaderStats& a = chunked.stats();
  const ReaderStats& b = reader.stats();
  // std::tie compares every counter in one assertion, which keeps the two readers' statistics in
  // step field by field.
  EXPECT_EQ(std::tie(a.chunkSlots, a.chunks, a.unusedSlots, a.damagedSlots, a.checksumErrors, a.chunksCutShort,
                     a.records, a.damagedRecords),
            std::tie(b.chunkSlots, b.chunks, b.unusedSlots, b.damagedSlots, b.checksumErrors, b.chunksCutShort,
                     b.records, b.damagedRecords));
  // Only the number of damage entries is compared between the two readers, not their contents.
  EXPECT_EQ(chunked.damage().size(), reader.damage().size());
  // A copied source that gives every chunk must never report a read failure.
  EXPECT_FALSE(chunked.readFailedAt());
  return out;
}

// Converts the UTF-16 strings of the classic view to UTF-8 for easy comparison.
std::vector<std::string> strings(const EventFields& f) {
  std::vector<std::string> out;
  for (const auto& s : f.stringList()) out.push_back(toUtf8(s));
  return out;
}

TEST(EvtxReader, RendersEventXmlAsWindowsDoes) {
  EvtxChunkWriter w;
  // The second string needs escaping in element content: < and & are escaped, but the single
  // quotes stay literal, as the expected text shows.
  w.record(1, kWritten, [](EvtxChunkWriter& c) { classicEvent(c, system(1), {u"WIN-A", u"a<b & 'c'"}, {0x45, 0x00}); });
  // The second record reuses the chunk's names and template definition by offset.
  SystemValues second = system(2);
  second.eventId = 6006;
  // This record drops Qualifiers and adds Version, EventSourceName and UserID, so the optional
  // parts appear and vanish relative to record 1.
  second.qualifiers = -1;
  second.version = 1;
  second.eventSourceName = u"Event Log";
  second.userSid = "S-1-5-18";
  w.record(2, kWritten, [&](EvtxChunkWriter& c) { classicEvent(c, second, {u"x", u""}, {0x45, 0x00}); });
  const auto records = readAll(writeEvtxFile({w.finish()}));
  ASSERT_EQ(records.size(), 2u);
  const std::string system1 =
      "<System><Provider Name='EventLog'/><EventID Qualifiers='32768'>6005</EventID><Level>4</Level><Task>0</Task>"
      "<Opcode>0</Opcode><Keywords>0x80000000000000</Keywords><TimeCreated SystemTime='2016-07-08T18:12:51.681640600Z'/>"
      "<EventRecordID>1</EventRecordID><Correlation/><Execution ProcessID='500' ThreadID='600'/><Channel>System</Channel>"
      "<Computer>HOST</Computer><Security/></System>";
  // Keywords render as hex without leading zeros, and the binary bytes 0x45 0x00 render as the hex
  // text 4500.
  EXPECT_EQ(records[0].xml, kEventOpen + system1 +
                                "<EventData><Data>WIN-A</Data><Data>a&lt;b &amp; 'c'</Data><Binary>4500</Binary>"
                                "</EventData></Event>");
  EXPECT_TRUE(records[0].xmlOk);
  const std::string system2 =
      "<System><Provider Name='EventLog' EventSourceName='Event Log'/><EventID>6006</EventID><Version>1</Version>"
      "<Level>4</Level><Task>0</Task><Opcode>0</Opcode><Keywords>0x80000000000000</Keywords>"
      "<TimeCreated SystemTime='2016-07-08T18:12:51.681640600Z'/><EventRecordID>2</EventRecordID><Correlation/>"
      "<Execution ProcessID='500' ThreadID='600'/><Channel>System</Channel><Computer>HOST</Computer>"
      "<Security UserID='S-1-5-18'/></System>";
  // An empty string still gives an element, <Data></Data>, rather than a dropped one, because the
  // Data substitutions are not optional.
  EXPECT_EQ(records[1].xml, kEventOpen + system2 + "<EventData><Data>x</Data><Data></Data><Binary>4500</Binary></EventData></Event>");
}

TEST(EvtxReader, FieldsForTheClassicView) {
  EvtxChunkWriter w;
  SystemValues s = system(7);
  s.eventSourceName = u"Event Log";
  s.userSid = "S-1-5-18";
  s.task = 3;
  w.record(7, kWritten, [&](EvtxChunkWriter& c) { classicEvent(c, s, {u"one", u"", u"three"}, {1, 2, 3}); });
  const auto records = readAll(writeEvtxFile({w.finish()}));
  ASSERT_EQ(records.size(), 1u);
  const EventFields& f = records[0].fields;
  EXPECT_EQ(toUtf8(f.provider), "EventLog");
  EXPECT_EQ(toUtf8(f.sourceName()), "Event Log");
  EXPECT_EQ(f.eventId, 6005u);
  EXPECT_EQ(f.qualifiers, 32768);
  EXPECT_EQ(f.level, 4);
  EXPECT_EQ(f.task, 3);
  EXPECT_EQ(f.keywords, 0x0080000000000000ULL);
  EXPECT_EQ(f.created, kCreated);
  EXPECT_EQ(f.recordId, 7u);
  EXPECT_EQ(toUtf8(f.channel), "System");
  EXPECT_EQ(toUtf8(f.computer), "HOST");
  // The binary form of the SID that was given as the string S-1-5-18.
  EXPECT_EQ(f.userSid, (std::vector<std::uint8_t>{1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}));
  EXPECT_EQ(strings(f), (std::vector<std::string>{"one", "", "three"}));
  EXPECT_EQ(f.data, (std::vector<std::uint8_t>{1, 2, 3}));

  // As the classic interface shows it.
  EXPECT_EQ(classicEventId(f), 0x80001775u);  // 6005 with qualifiers 0x8000
  EXPECT_EQ(classicEventType(f), evt::event_type::information);
  // unixSeconds drops the fractional .68 seconds, giving whole seconds since 1970.
  EXPECT_EQ(unixSeconds(f.created), 1468001571u);  // 2016-07-08T18:12:51Z
}

// Level alone selects error for 1 and 2, warning for 3, and information for 0, 4 and 5; the two
// keyword values shown give the audit types instead, even at levels 0 and 4.
TEST(EvtxReader, ClassicEventTypeFromLevelAndKeywords) {
  struct Case {
    std::uint8_t level;
    std::uint64_t keywords;
    std::uint16_t type;
  } cases[] = {
      {0, 0, evt::event_type::information},         {1, 0, evt::event_type::error},
      {2, 0, evt::event_type::error},               {3, 0, evt::event_type::warning},
      {4, 0, evt::event_type::information},         {5, 0, evt::event_type::information},
      {0, 0x8020000000000000ULL, evt::event_type::auditSuccess},
      {4, 0x8010000000000000ULL, evt::event_type::auditFailure},
  };
  for (const Case& c : cases) {
    EventFields f;
    f.level = c.level;
    f.keywords = c.keywords;
    EXPECT_EQ(classicEventType(f), c.type) << int(c.level) << " " << c.keywords;
  }
  // A zero FILETIME maps to zero rather than to a negative time.
  EXPECT_EQ(unixSeconds(0), 0u);
  // 116444736000000000 is the FILETIME of the Unix epoch, so adding one day of ticks yields 86400
  // seconds.
  EXPECT_EQ(unixSeconds(116444736000000000ULL + 86400ULL * 10000000ULL), 86400u);
  // The largest positive 64-bit value is expected to give 0xFFFFFFFF, not a wrapped result.
  EXPECT_EQ(unixSeconds(~0ull >> 1), 0xFFFFFFFFu);
}

// EventData with one Data element holding an array substitution, and a UserData element whose
// content is an embedded binary XML value.
void arrayAndUserDataEvent(EvtxChunkWriter& c, bool userData) {
  // The values are System's 17, then the string array at 17 and the embedded binary XML at 18; the
  // template uses one or the other depending on userData.
  c.fragmentHeader();
  std::vector<EvtxValue> values = systemValues(system(1));
  values.push_back(EvtxValue::stringArray({u"first", u"second"}));
  values.push_back(EvtxValue::binXml([](EvtxChunkWriter& v) {
    // A fragment of plain elements, which carry no dependency identifiers.
    v.fragmentHeader();
    v.openElement(u"Change", true, false);
    v.attribute(u"xmlns");
    v.text(u"urn:test");
    v.closeStart();
    v.openElement(u"Old", false, false);
    v.closeStart();
    v.text(u"1");
    v.endElement();
    v.openElement(u"Flag", true, false);
    v.attribute(u"set");
    v.text(u"yes");
    v.closeEmpty();
    v.openElement(u"New", false, false);
    v.closeStart();
    v.text(u"2");
    // A character reference inside the embedded fragment; it renders as &#33; in the XML but as
    // '!' in the field strings.
    v.charRef(u'!');
    v.endElement();
    v.endElement();
    v.endOfFragment();
  }));
  // Different keys keep the two template shapes apart within the same chunk.
  c.templateInstance(userData ? u"userdata" : u"array", [userData](EvtxChunkWriter& t) {
    t.openElement(u"Event", false);
    t.closeStart();
    writeSystem(t);
    if (userData) {
      t.openElement(u"UserData", false);
      t.closeStart();
      // Value 18 is the binary XML pushed above; its fragment becomes the whole content of
      // UserData.
      t.substitution(18, 0x21);
      t.endElement();
    } else {
      t.openElement(u"EventData", false);
      t.closeStart();
      t.openElement(u"Data", true);
      t.attribute(u"Name");
      t.text(u"List");
      t.closeStart();
      // Value 17 is the two-item string array, and the expected text repeats the whole Data
      // element, Name attribute included, once per item.
      t.substitution(17, 0x81);
      t.endElement();
      t.endElement();
    }
    t.endElement();
  }, values);
  c.endOfFragment();
}

TEST(EvtxReader, ArrayRepeatsItsElementAndEmbeddedXmlExpandsInPlace) {
  EvtxChunkWriter w;
  w.record(1, kWritten, [](EvtxChunkWriter& c) { arrayAndUserDataEvent(c, false); });
  w.record(2, kWritten, [](EvtxChunkWriter& c) { arrayAndUserDataEvent(c, true); });
  const auto records = readAll(writeEvtxFile({w.finish()}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].xml.find("<EventData><Data Name='List'>first</Data><Data Name='List'>second</Data></EventData>"),
            std::string::npos)
      << records[0].xml;
  EXPECT_EQ(strings(records[0].fields), (std::vector<std::string>{"first", "second"}));
  // The embedded fragment keeps its own namespace and renders inside UserData as if it had been
  // written in place.
  EXPECT_NE(records[1].xml.find("<UserData><Change xmlns='urn:test'><Old>1</Old><Flag set='yes'/><New>2&#33;</New>"
                                "</Change></UserData></Event>"),
            std::string::npos)
      << records[1].xml;
  // UserData gives its leaf values; an element of attributes only gives none.
  EXPECT_EQ(strings(records[1].fields), (std::vector<std::string>{"1", "2!"}));
}

// A template with what a plan makes fixed text of (character and entity references, CDATA, a
// fixed value to escape), optional elements and attributes, an element made of an array, binary
// XML as an element's content (holding a template of its own) and as an attribute's value.
void plannedEvent(EvtxChunkWriter& c, std::vector<EvtxValue> values) {
  // Values by index: 0 optional attribute text, 1 optional number, 2 required string, 3 array, 4
  // binary XML as element content, 5 binary XML as attribute value.
  c.fragmentHeader();
  c.templateInstance(u"planned", [](EvtxChunkWriter& t) {
    t.openElement(u"Event", true);
    t.attribute(u"kind");
    // Fixed attribute text is escaped fully, quotes included, as &apos; in the expected output.
    t.text(u"a<b & 'c'");
    t.attribute(u"maybe");
    t.substitution(0, EvtxValue::String, true);
    t.closeStart();
    t.openElement(u"Fixed", false);
    t.closeStart();
    t.text(u"x");
    t.charRef(u'!');
    t.entityRef(u"amp");
    // CDATA content passes through unescaped inside its markers.
    t.cdata(u"<raw>");
    t.endElement();
    t.openElement(u"Optional", false);
    t.closeStart();
    t.substitution(1, EvtxValue::UInt32, true);
    t.endElement();
    t.openElement(u"Required", false);
    t.closeStart();
    t.substitution(2, EvtxValue::String);
    t.endElement();
    t.openElement(u"List", false);
    t.closeStart();
    t.substitution(3, 0x81);
    t.endElement();
    t.openElement(u"Inner", false);
    t.closeStart();
    // Optional, so a null value removes the Inner element altogether, as record 2 expects.
    t.substitution(4, 0x21, true);
    t.endElement();
    t.openElement(u"Odd", true);
    t.attribute(u"xml");
    t.substitution(5, 0x21, true);
    t.closeEmpty();
    // Odd is closed empty above, so this endElement closes Event.
    t.endElement();
  }, std::move(values));
  c.endOfFragment();
}

// Builds binary XML holding its own template, keyed "inner", whose one string becomes the v
// attribute of an empty In element.
EvtxValue innerXml(std::u16string_view text) {
  return EvtxValue::binXml([text = std::u16string(text)](EvtxChunkWriter& v) {
    v.fragmentHeader();
    v.templateInstance(u"inner", [](EvtxChunkWriter& t) {
      t.openElement(u"In", true);
      t.attribute(u"v");
      t.substitution(0, EvtxValue::String);
      t.closeEmpty();
    }, {EvtxValue::string(text)});
    v.endOfFragment();
  });
}

TEST(EvtxReader, TemplatePlansGiveTheTextOfTheWalk) {
  EvtxChunkWriter w;
  using V = EvtxValue;
  // Record 1 fills every substitution except 5, so Odd renders as <Odd/>.
  w.record(1, kWritten, [](EvtxChunkWriter& c) {
    plannedEvent(c, {V::string(u"it's"), V::uint32(7), V::string(u"r&d"), V::stringArray({u"p", u"q"}),
                     innerXml(u"<in>"), V::null()});
  });
  w.record(2, kWritten, [](EvtxChunkWriter& c) {
    // Record 2: all nulls and an empty array. The expected text keeps only the required Required
    // element, now empty, and the fixed parts.
    plannedEvent(c, {V::null(), V::null(), V::null(), V::stringArray({}), V::null(), V::null()});
  });
  w.record(3, kWritten, [](EvtxChunkWriter& c) {
    // Record 3 places the embedded XML in the attribute, and the expected text inserts it
    // unescaped, quotes and all.
    plannedEvent(c, {V::string(u""), V::uint32(0), V::string(u"z"), V::stringArray({u"only"}), V::null(),
                     innerXml(u"in an attribute")});
  });
  // Nested deeper than a plan is made for: the walk's text.
  w.record(4, kWritten, [](EvtxChunkWriter& c) {
    c.fragmentHeader();
    c.templateInstance(u"deep", [](EvtxChunkWriter& t) {
      // One hundred nested D elements around a single value, to check the walk's text when the
      // nesting is this deep.
      for (int i = 0; i < 100; ++i) {
        t.openElement(u"D", false);
        t.closeStart();
      }
      t.substitution(0, EvtxValue::UInt8);
      for (int i = 0; i < 100; ++i) t.endElement();
    }, {V::uint8(5)});
    c.endOfFragment();
  });
  // readAll compares each record's text with the walk's.
  const auto records = readAll(writeEvtxFile({w.finish()}));
  ASSERT_EQ(records.size(), 4u);
  // Inner's embedded template output has its own attribute value escaped: <in> becomes &lt;in&gt;.
  EXPECT_EQ(records[0].xml,
            "<Event kind='a&lt;b &amp; &apos;c&apos;' maybe='it&apos;s'><Fixed>x&#33;&amp;<![CDATA[<raw>]]></Fixed>"
            "<Optional>7</Optional><Required>r&amp;d</Required><List>p</List><List>q</List>"
            "<Inner><In v='&lt;in&gt;'/></Inner><Odd/></Event>");
  EXPECT_EQ(records[1].xml,
            "<Event kind='a&lt;b &amp; &apos;c&apos;'><Fixed>x&#33;&amp;<![CDATA[<raw>]]></Fixed>"
            "<Required></Required><Odd/></Event>");
  // Only this fragment of record 3 is checked, since the raw quotes make the rest awkward to
  // predict.
  EXPECT_NE(records[2].xml.find("<Odd xml='<In v='in an attribute'/>'/>"), std::string::npos) << records[2].xml;
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "<D>";
  deep += "5";
  for (int i = 0; i < 100; ++i) deep += "</D>";
  EXPECT_EQ(records[3].xml, deep);
}

// Declared early so that the read-error test can use it before its definition below.
ByteVector chunkOf(std::uint64_t firstId, int count);

TEST(EvtxReader, ChunkSourceReadErrorEndsTheReading) {
  // Three chunks of two records each, with ids 1-2, 10-11 and 20-21.
  const ByteVector file = writeEvtxFile({chunkOf(1, 2), chunkOf(10, 2), chunkOf(20, 2)});
  // With 1 as the second argument, reading yields only the first chunk's records and a failure at
  // the second chunk's offset.
  CopiedChunks chunks(file, 1);
  EvtxReader reader = chunks.reader(true);
  std::vector<std::uint64_t> read;
  while (reader.next()) read.push_back(reader.record().id);
  EXPECT_EQ(read, (std::vector<std::uint64_t>{1, 2}));
  // The failure offset is the file header block plus one chunk, that is, the start of the second
  // chunk.
  EXPECT_EQ(reader.readFailedAt(), std::optional<std::uint64_t>{kFileHeaderBlockSize + kChunkSize});
  // After a read failure the reader stays finished.
  EXPECT_FALSE(reader.next());

  // Without the file header, the first chunk's signature makes it EVTX; a source that cannot give
  // the first chunk leaves it not EVTX.
  ByteVector headless = file;
  // Blanks the file header's first eight bytes, so only the chunks can identify the file.
  std::fill(headless.begin(), headless.begin() + 8, 0);
  CopiedChunks fromCopy(headless);
  EXPECT_TRUE(fromCopy.reader().isEvtx());
  CopiedChunks failing(headless, 0);
  EXPECT_FALSE(failing.reader().isEvtx());
}

// One chunk of count classic records with consecutive ids from firstId, each carrying one string
// and no binary.
ByteVector chunkOf(std::uint64_t firstId, int count) {
  EvtxChunkWriter w;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t id = firstId + static_cast<std::uint64_t>(i);
    w.record(id, kWritten, [&](EvtxChunkWriter& c) { classicEvent(c, system(id), {u"s"}); });
  }
  return w.finish();
}

// Ids of the records that rendered successfully, or of every record returned when renderedOnly is
// false.
std::vector<std::uint64_t> ids(const std::vector<ReadRecord>& records, bool renderedOnly = true) {
  std::vector<std::uint64_t> out;
  for (const auto& r : records)
    if (r.xmlOk || !renderedOnly) out.push_back(r.id);
  return out;
}

TEST(EvtxReader, WalksEveryChunkToTheEndWhateverTheHeaderSays) {
  // 65536 bytes, the same size as a chunk: one slot filled with 0x5A bytes and one with zeros.
  ByteVector damaged(65536, 0x5A);  // neither a chunk nor unused
  ByteVector unused(65536, 0);
  ByteVector badChecksum = chunkOf(20, 2);
  // Flipping these two header bytes breaks the chunk's checksums, yet the test still expects its
  // records 20 and 21, with one checksum error counted.
  badChecksum[124] ^= 0xFF;
  badChecksum[52] ^= 0xFF;
  // The header claims a single chunk, but all four slots are walked, as chunkSlots 4 shows.
  const ByteVector file = writeEvtxFile({chunkOf(1, 3), damaged, unused, badChecksum}, {.headerChunkCount = 1});
  ReaderStats stats;
  const auto records = readAll(file, &stats);
  EXPECT_EQ(ids(records), (std::vector<std::uint64_t>{1, 2, 3, 20, 21}));
  EXPECT_EQ(stats.chunkSlots, 4u);
  EXPECT_EQ(stats.chunks, 2u);
  EXPECT_EQ(stats.damagedSlots, 1u);
  EXPECT_EQ(stats.unusedSlots, 1u);
  EXPECT_EQ(stats.checksumErrors, 1u);
}

TEST(EvtxReader, DamageLosesOnlyWhatItTouches) {
  EvtxChunkWriter w;
  // w.record returns each record's offset in the chunk, which the damage below relies on.
  std::vector<std::size_t> offsets;
  for (std::uint64_t id = 1; id <= 4; ++id)
    offsets.push_back(w.record(id, kWritten, [&](EvtxChunkWriter& c) { classicEvent(c, system(id), {u"s"}); }));
  ByteVector chunk = w.finish();
  // Record 2: an unknown token where its binary XML starts. Record 4: its header's signature.
  chunk[offsets[1] + 24] = 0x7F;
  // Zeroing record 4's first byte loses that record and ends the chunk's reading early: one chunk
  // cut short.
  chunk[offsets[3]] = 0;
  ByteVector file = writeEvtxFile({chunk, chunkOf(10, 1)});
  ReaderStats stats;
  auto records = readAll(file, &stats);
  // Record 10 in the next chunk is unaffected by the damage in the first.
  EXPECT_EQ(ids(records), (std::vector<std::uint64_t>{1, 3, 10}));
  EXPECT_EQ(ids(records, false), (std::vector<std::uint64_t>{1, 2, 3, 10}));
  EXPECT_EQ(stats.damagedRecords, 1u);
  EXPECT_EQ(stats.chunksCutShort, 1u);

  // A record whose copy of its size was lost is still read; so is a chunk cut off by the end of
  // the file, as far as its records go.
  chunk = chunkOf(1, 3);
  // The record header starts at chunk offset 512, and its size is read from bytes 4 and 5, the low
  // 16 bits.
  const std::uint32_t size = chunk[512 + 4] | chunk[512 + 5] << 8;
  // The last four bytes of a record repeat its size; zeroing the first of them damages that copy
  // only.
  chunk[512 + size - 4] = 0;
  file = writeEvtxFile({chunkOf(30, 1), chunk});
  // Keeps the first chunk whole, then 512 bytes plus the first record plus 20 bytes of the second
  // chunk. Only record 1 of it is complete, so ids 30 and 1 are expected.
  const std::size_t end = file.size() - 65536 + 512 + size + 20;
  file.resize(end);
  records = readAll(file);
  EXPECT_EQ(ids(records), (std::vector<std::uint64_t>{30, 1}));
}

TEST(EvtxReader, RecordsAfterTheFreeSpaceOffsetAreLeftOvers) {
  ByteVector chunk = chunkOf(1, 3);
  // Move the free-space offset back to the end of record 2: record 3 is then a left-over of an
  // earlier use of the chunk.
  const std::uint32_t size1 = chunk[512 + 4] | chunk[512 + 5] << 8;
  // The second record's size is read the same way, at the first record's end.
  const std::uint32_t size2 = chunk[512 + size1 + 4] | chunk[512 + size1 + 5] << 8;
  // The new free-space offset points just past record 2, so record 3's bytes lie beyond it.
  put32(chunk, 48, 512 + size1 + size2);
  const auto records = readAll(writeEvtxFile({chunk}));
  EXPECT_EQ(ids(records), (std::vector<std::uint64_t>{1, 2}));
}

TEST(EvtxReader, NotAnEventLog) {
  // 8192 bytes of 0x41 carry neither a file header nor a chunk.
  const ByteVector junk(8192, 0x41);
  EvtxReader reader(ByteView(junk.data(), junk.size()));
  EXPECT_FALSE(reader.isEvtx());
  EXPECT_FALSE(reader.next());
  const ByteVector empty;
  // Empty input must give no records rather than fail.
  EvtxReader none(ByteView(empty.data(), empty.size()));
  EXPECT_FALSE(none.next());
  // A header without chunks, and chunks whose file header is lost, are both event logs.
  const ByteVector headerOnly = writeEvtxFile({});
  EvtxReader headerReader(ByteView(headerOnly.data(), headerOnly.size()));
  EXPECT_TRUE(headerReader.isEvtx());
  EXPECT_FALSE(headerReader.next());
  ByteVector lostHeader = writeEvtxFile({chunkOf(5, 1)});
  // Blanks the first 4096 bytes, yet record 5 is still read from its chunk, through both readers
  // in readAll.
  std::fill(lostHeader.begin(), lostHeader.begin() + 4096, 0);
  EXPECT_EQ(ids(readAll(lostHeader)), (std::vector<std::uint64_t>{5}));
}

TEST(EvtxReader, CraftedRepetitionCannotExplodeARecord) {
  // A template that names value 0 two hundred times; value 0 is binary XML whose own template
  // names its 2000-byte string two hundred times: 80 MB of text if it were expanded.
  EvtxChunkWriter w;
  // Builds a template body with one element holding two hundred substitutions of value 0 with the
  // given type.
  auto many = [](std::uint8_t type) {
    return [type](EvtxChunkWriter& t) {
      t.openElement(u"E", false);
      t.closeStart();
      for (int i = 0; i < 200; ++i) t.substitution(0, type);
      t.endElement();
    };
  };
  w.record(1, kWritten, [&](EvtxChunkWriter& c) {
    c.fragmentHeader();
    // The outer value 0 is the binary XML; each of its 200 uses would repeat the inner template's
    // 200 strings.
    c.templateInstance(u"outer", many(0x21), {EvtxValue::binXml([&](EvtxChunkWriter& v) {
                                                v.fragmentHeader();
                                                // 1000 UTF-16 characters are 2000 bytes, so 200 ×
                                                // 200 × 2000 gives the 80 MB of the comment above.
                                                v.templateInstance(u"inner", many(0x01), {EvtxValue::string(std::u16string(1000, u'x'))});
                                                v.endOfFragment();
                                              })});
    c.endOfFragment();
  });
  const auto records = readAll(writeEvtxFile({w.finish()}));
  ASSERT_EQ(records.size(), 1u);
  // Rendering is expected to fail and give at most a partial text, whose size must stay below 64
  // MiB (67,108,864 bytes).
  EXPECT_FALSE(records[0].xmlOk);
  EXPECT_LT(records[0].xml.size(), 64u << 20);
}

}  // namespace
}  // namespace korvane::formats::evtx
