/*
 * Exercises the image's event log readers over logs written by hand and logs from a corpus.
 * ImageClassicEventLog opens live logs by name, either from EVTX files in a Logs folder or, when
 * none is there, from an .Evt file in a config folder; it also opens backups by path.
 * ImageXmlEventLog queries a channel or a file and hands back each event's fields as its XML
 * reads. Both readers can be built from two folders or from an ImageRoot. Files that cannot be
 * read are recorded and collected through takeUnreadableFiles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/Types.h"
#include "formats/eventxml/EventXmlParser.h"
#include "formats/evt/EventLogRecord.h"
#include "formats/evtx/Reader.h"
#include "platform/image/HostPaths.h"
#include "platform/image/ImageEventLogs.h"
#include "platform/image/UnreadableFiles.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/EvtWriter.h"
#include "testlib/writers/EvtxWriter.h"

namespace korvane::platform::image {
namespace {

using korvane::testing::TempFolder;
namespace fs = std::filesystem;

constexpr std::uint64_t kCreated = 131124751716816406ULL;  // 2016-07-08T18:12:51.6816406Z

// An EVTX log of `count` classic-style events, record numbers from `first`.
std::vector<std::uint8_t> evtxLog(std::uint64_t first, int count, std::u16string provider = u"EventLog",
                                  std::u16string channel = u"System") {
  // Event i gets ID 6005+i and a second string of 40*i x's, so the third event (i=2) carries 80 of
  // them.
  std::vector<korvane::testing::EvtxEvent> events;
  for (int i = 0; i < count; ++i) {
    korvane::testing::EvtxEvent e;
    e.recordId = first + static_cast<std::uint64_t>(i);
    e.timeCreated = kCreated;
    // Qualifiers 32768 is 0x8000, which the classic view places in the high half of its event ID.
    e.qualifiers = 32768;
    e.eventId = static_cast<std::uint16_t>(6005 + i);
    e.provider = provider;
    e.channel = channel;
    e.computer = u"HOST";
    e.eventData = {{u"", korvane::testing::EvtxValue::string(u"string " + fromAscii(std::to_string(i)))},
                   {u"", korvane::testing::EvtxValue::string(std::u16string(40 * i, u'x'))}};
    events.push_back(e);
  }
  return korvane::testing::writeEvtx(events);
}

// A record reduced to the fields the tests compare, held in UTF-8 so that failures print readably.
struct Classic {
  std::uint32_t number;
  std::uint32_t eventId;
  std::string source;
  std::vector<std::string> strings;
};

// Reads until next reports the end, which leaves the log at its end.
std::vector<Classic> readAll(ClassicLog& log) {
  std::vector<Classic> out;
  ClassicEventRecord r;
  while (log.next(r)) {
    Classic c{r.recordNumber, r.eventId, toUtf8(r.sourceName), {}};
    for (const auto& text : r.strings) c.strings.push_back(toUtf8(text));
    out.push_back(std::move(c));
  }
  return out;
}

TEST(ImageEventLogs, ClassicRecordsOfAnEvtxLog) {
  TempFolder temp;
  // A lower-case name with an upper-case extension, so that opening "System" proves the file is
  // found ignoring case.
  temp.write("Logs/system.EVTX", evtxLog(1, 5));
  // Live EVTX logs are looked up in the first folder and .Evt logs in the second.
  ImageClassicEventLog logs(temp.path() / "Logs", temp.path() / "config");

  auto log = logs.openLive(u"System");
  ASSERT_TRUE(log);
  const auto records = readAll(*log);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].number, 1u);
  EXPECT_EQ(records[4].number, 5u);
  EXPECT_EQ(records[2].eventId, 0x80001777u);  // 6007 with qualifiers 0x8000
  EXPECT_EQ(records[2].source, "EventLog");
  EXPECT_EQ(records[2].strings, (std::vector<std::string>{"string 2", std::string(80, 'x')}));
  // After the end, the log keeps answering that it has ended.
  ClassicEventRecord record;
  EXPECT_FALSE(log->next(record));
  // A second open starts again from the first record, and it is found by a lower-case name.
  EXPECT_EQ(readAll(*logs.openLive(u"system")).size(), 5u);  // the name ignoring case
}

TEST(ImageEventLogs, LiveLogsByNameAndSavedLogsByPath) {
  TempFolder temp;
  temp.write("Logs/Application.evtx", evtxLog(100, 2, u"MsiInstaller", u"Application"));
  temp.write("Logs/Archive-System-2020-01-01.evtx", evtxLog(7, 1));
  korvane::testing::EvtLog xpLog;
  xpLog.firstRecordNumber = 41;
  xpLog.records.push_back({});
  xpLog.records[0].timeGenerated = kCreated;
  xpLog.records[0].eventId = 0x80001775u;
  xpLog.records[0].source = u"EventLog";
  xpLog.records[0].computer = u"WKS";
  xpLog.records[0].strings = {u"a"};
  temp.write("config/SysEvent.Evt", korvane::testing::writeEvt(xpLog));
  // SecEvent.Evt and junk.evtx hold filler bytes rather than a log, and both must be refused.
  temp.write("config/SecEvent.Evt", std::string(4096, 'j'));
  temp.write("Logs/junk.evtx", std::string(8192, 'j'));
  ImageClassicEventLog logs(temp.path() / "Logs", temp.path() / "config");

  auto application = logs.openLive(u"Application");
  ASSERT_TRUE(application);
  EXPECT_EQ(readAll(*application).size(), 2u);
  // No System.evtx: the XP-era SysEvent.Evt, whose records are handed over as they are.
  auto system = logs.openLive(u"System");
  ASSERT_TRUE(system);
  const auto xp = readAll(*system);
  ASSERT_EQ(xp.size(), 1u);
  // The .Evt record keeps its own number 41 and its full event ID; it is not renumbered.
  EXPECT_EQ(xp[0].number, 41u);
  EXPECT_EQ(xp[0].eventId, 0x80001775u);
  EXPECT_FALSE(logs.openLive(u"Security"));  // not an event log
  EXPECT_FALSE(logs.openLive(u"Nothing"));
  // A name that climbs out of the Logs folder is refused, not followed.
  EXPECT_FALSE(logs.openLive(u"..\\Logs\\Application"));

  // Without an image root, a backup under the Windows log folder is looked up in the given Logs
  // folder, ignoring case. A plain host path is accepted as well.
  auto archive = logs.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\ARCHIVE-System-2020-01-01.evtx");
  ASSERT_TRUE(archive);
  EXPECT_EQ(readAll(*archive).size(), 1u);
  EXPECT_TRUE(logs.openBackup(fromUtf8((temp.path() / "Logs/Application.evtx").string())));
  EXPECT_FALSE(logs.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\missing.evtx"));
  EXPECT_FALSE(logs.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\junk.evtx"));
}

TEST(ImageEventLogs, XmlQueriesOverChannelsAndFiles) {
  TempFolder temp;
  // The file name has %4 where the channel name has a slash, and a query by channel name still
  // finds the file.
  temp.write("Logs/Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx",
             evtxLog(1, 3, u"Microsoft-Windows-WLAN-AutoConfig", u"Microsoft-Windows-WLAN-AutoConfig/Operational"));
  temp.write("Logs/junk.evtx", std::string(8192, 'j'));
  ImageXmlEventLog logs(temp.path() / "Logs", {});

  // Starting the error at 1 shows that a successful query sets it to 0.
  std::uint32_t error = 1;
  auto query = logs.query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x101, error);
  ASSERT_TRUE(query);
  EXPECT_EQ(error, 0u);
  EventXmlRecord event;
  std::vector<EventXmlRecord> events;
  while (query->next(event, 5000)) events.push_back(event);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].eventId, 6005);  // without its qualifiers
  EXPECT_EQ(events[2].eventId, 6007);
  EXPECT_EQ(events[2].created, kCreated);
  EXPECT_TRUE(events[2].dataNames.empty());  // Data elements without a Name
  // After the last event, the query keeps returning false.
  EXPECT_FALSE(query->next(event, 5000));

  EXPECT_TRUE(logs.query(u"C:\\Windows\\System32\\winevt\\Logs\\Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx",
                         0x102, error));
  // Each failure returns null and leaves its own code: for an unknown channel, a missing file, a
  // file that is not a log, and the flags value 0x100.
  EXPECT_FALSE(logs.query(u"Microsoft-Windows-Nothing/Operational", 0x101, error));
  EXPECT_EQ(error, 15007u);
  EXPECT_FALSE(logs.query(u"C:\\missing.evtx", 0x102, error));
  EXPECT_EQ(error, 2u);
  EXPECT_FALSE(logs.query(u"C:\\junk.evtx", 0x102, error));
  EXPECT_EQ(error, 13u);
  EXPECT_FALSE(logs.query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x100, error));
  EXPECT_EQ(error, 87u);
}

// An event with named Data, as both interfaces hand it over: the XML view's values as its XML
// reads back (blanks collapsed and trimmed, empty ones left out, unnamed ones not named), the
// classic view's strings as they are.
TEST(ImageEventLogs, NamedDataOfAnEvent) {
  using korvane::testing::EvtxValue;
  korvane::testing::EvtxEvent e;
  e.provider = u"Microsoft-Windows-WLAN-AutoConfig";
  e.eventId = 8001;
  e.level = 2;
  e.timeCreated = kCreated;
  e.recordId = 41;
  e.channel = u"Microsoft-Windows-WLAN-AutoConfig/Operational";
  e.computer = u"PC";
  // The first value has runs of blanks and a tab, the second has characters XML must escape, the
  // third holds only blanks, the fourth has no name and the fifth is a number.
  e.eventData = {{u"InterfaceDescription", EvtxValue::string(u"  Intel(R)\tWi-Fi  6 ")},
                 {u"SSID", EvtxValue::string(u"Home & <Work>")},
                 {u"Reason", EvtxValue::string(u"   ")},
                 {u"", EvtxValue::string(u"unnamed")},
                 {u"Retries", EvtxValue::uint32(3)}};
  TempFolder temp;
  temp.write("Logs/Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx", korvane::testing::writeEvtx({e}));

  ImageXmlEventLog xml(temp.path() / "Logs", {});
  std::uint32_t error = 0;
  auto query = xml.query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x101, error);
  ASSERT_TRUE(query);
  EventXmlRecord event;
  ASSERT_TRUE(query->next(event, 0));
  EXPECT_EQ(event.eventId, 8001);
  EXPECT_EQ(event.created, kCreated);
  EXPECT_EQ(event.dataNames, (std::vector<std::u16string>{u"InterfaceDescription", u"SSID", u"Retries"}));
  // Blanks collapse to one space and are trimmed, the all-blank Reason drops out, the unnamed
  // value is left out, and 3 comes back as text. Escaped characters read back as they were
  // written.
  EXPECT_EQ(event.dataValues, (std::vector<std::u16string>{u"Intel(R) Wi-Fi 6", u"Home & <Work>", u"3"}));
  EXPECT_FALSE(query->next(event, 0));

  ImageClassicEventLog classic(temp.path() / "Logs", {});
  auto log = classic.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx");
  ASSERT_TRUE(log);
  ClassicEventRecord record;
  ASSERT_TRUE(log->next(record));
  EXPECT_EQ(record.recordNumber, 41u);
  EXPECT_EQ(record.eventId, 8001u);
  EXPECT_EQ(record.eventType, 1);  // level 2: an error
  // kCreated % 10000000 is 6816406, the sub-second part in 100 ns units that gets dropped.
  EXPECT_EQ(record.timeGenerated, kCreated - kCreated % 10000000);  // whole seconds
  EXPECT_EQ(record.sourceName, u"Microsoft-Windows-WLAN-AutoConfig");
  // The classic strings keep all five values, unchanged and in order, with the number as its text.
  EXPECT_EQ(record.strings,
            (std::vector<std::u16string>{u"  Intel(R)\tWi-Fi  6 ", u"Home & <Work>", u"   ", u"unnamed", u"3"}));
}

TEST(ImageEventLogs, LogsOfAnInstallation) {
  TempFolder temp;
  // The folders here are not in the case Windows uses. The root resolves them, so both readers
  // find the logs from the root alone.
  temp.write("root/WINDOWS/system32/WINEVT/logs/System.evtx", evtxLog(1, 2));
  temp.write("root/WINDOWS/system32/WINEVT/logs/Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx", evtxLog(1, 1));
  std::string problem;
  auto root = ImageRoot::open(temp.path() / "root", u"", problem);
  ASSERT_TRUE(root) << problem;
  ImageClassicEventLog classic(root);
  auto system = classic.openLive(u"System");
  ASSERT_TRUE(system);
  EXPECT_EQ(readAll(*system).size(), 2u);
  EXPECT_TRUE(classic.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\System.evtx"));
  // Only the system drive maps into the image.
  EXPECT_FALSE(classic.openBackup(u"D:\\Windows\\System32\\winevt\\Logs\\System.evtx"));
  ImageXmlEventLog xml(root);
  std::uint32_t error = 0;
  // The XML reader finds the channel through the root in the same way.
  EXPECT_TRUE(xml.query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x101, error));
}

TEST(ImageEventLogs, CorpusLogsAsTheClassicViewSeesThem) {
  KORVANE_REQUIRE_CORPUS();
  const auto folder = korvane::testing::corpusRoot() / "evtx/AndrewRathbun__DFIRArtifactMuseum/Win10/BelkasoftCTF_InsiderThreat";
  ImageClassicEventLog logs(folder, korvane::testing::corpusRoot() / "evt/log2timeline__plaso");
  auto system = logs.openLive(u"System");
  ASSERT_TRUE(system);
  const auto records = readAll(*system);
  EXPECT_EQ(records.size(), 1766u);
  int started = 0;
  for (const Classic& r : records)
    if (r.source == "EventLog" && (r.eventId & 0xFFFF) == 6005) ++started;
  EXPECT_EQ(started, 22);  // as libevtx counts them
  auto backup = logs.openBackup(u"C:\\WINDOWS\\system32\\config\\SysEvent.Evt");
  ASSERT_TRUE(backup);
  EXPECT_EQ(readAll(*backup).size(), 6063u);
}

// Logs are read a chunk at a time (the header block and one chunk in memory), and each event's
// fields are taken from the reader, not from its XML: every event of every log of the corpus
// comes out, in its order, as the XML the whole-file reader renders for it reads back, whatever
// the header's chunk count says and when the last chunk is cut short.
TEST(ImageEventLogs, EventsOfAChunkedLogAsTheirRenderedXmlReadsBack) {
  KORVANE_REQUIRE_CORPUS();
  // Expected totals for logs whose event count is known from another source. Other logs are only
  // compared against the rendered reading.
  const std::map<std::string, std::size_t> counted = {
      {"evtx/log2timeline__plaso/evtx/System.evtx", 5009},  // 33 chunks, the header counts 27; as libevtx counts them
  };
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(korvane::testing::corpusRoot() / "evtx"))
    if (entry.is_regular_file() && entry.path().extension() == ".evtx") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 30u);
  // One line per event: the ID, the creation time and each named value, so that any difference
  // shows up as text.
  auto fields = [](const EventXmlRecord& r) {
    std::string line = std::to_string(r.eventId) + " " + std::to_string(r.created);
    for (std::size_t i = 0; i < r.dataNames.size(); ++i) line += " " + toUtf8(r.dataNames[i]) + "=" + toUtf8(r.dataValues[i]);
    return line;
  };
  std::size_t total = 0;
  for (const auto& path : files) {
    const std::string name = fs::relative(path, korvane::testing::corpusRoot()).generic_string();
    SCOPED_TRACE(name);
    const auto bytes = korvane::testing::readFileBytes(path);
    std::vector<std::string> rendered;
    formats::evtx::EvtxReader reader(formats::ByteView(bytes.data(), bytes.size()));
    EventXmlRecord event;
    for (std::u16string xml; reader.next(); xml.clear()) {
      // Events the whole-file reader cannot render are skipped. The chunked query must skip the
      // same events for the sizes below to agree.
      if (!reader.renderXml(xml)) continue;
      formats::eventxml::parseEventXml(xml, event);
      rendered.push_back(fields(event));
    }
    if (const auto it = counted.find(name); it != counted.end()) EXPECT_EQ(rendered.size(), it->second);

    ImageXmlEventLog logs(path.parent_path(), {});
    std::uint32_t error = 0;
    // The log is queried by its host path with the file-path flag.
    auto query = logs.query(hostName(path), evt_query_flags::filePath, error);
    ASSERT_TRUE(query);
    std::vector<std::string> direct;
    while (query->next(event, 0)) direct.push_back(fields(event));
    ASSERT_EQ(direct.size(), rendered.size());
    // Only the first three mismatches are reported, each with both lines.
    for (std::size_t i = 0, shown = 0; i < direct.size(); ++i)
      if (direct[i] != rendered[i] && ++shown <= 3) ADD_FAILURE() << "direct   " << direct[i] << "\nrendered " << rendered[i];
    total += direct.size();
  }
  EXPECT_GT(total, 50000u);
}

// An .Evt log is a ring read whole; one past the limit (a sparse file here) is not read but named,
// so the export can say which evidence it lacks.
TEST(ImageEventLogs, AnEvtLogTooLargeToReadIsNamedAndLeftOut) {
  TempFolder temp;
  const auto big = temp.write("config/SysEvent.Evt", korvane::testing::writeEvt({}));
  // 1024 << 20 is 1 GiB, and one byte more gives the 1073741825 that the reason reports. Resizing
  // leaves the file sparse, so it takes little disk space.
  std::filesystem::resize_file(big, (1024u << 20) + 1);
  // Taking the list first empties it, so only this log's entry is seen below.
  takeUnreadableFiles();
  ImageClassicEventLog logs(temp.path() / "Logs", temp.path() / "config");
  EXPECT_FALSE(logs.openLive(u"System"));
  const auto unreadable = takeUnreadableFiles();
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(unreadable[0].path, big);
  EXPECT_EQ(unreadable[0].reason, "too large to read (1073741825 bytes)");
}

}  // namespace
}  // namespace korvane::platform::image
