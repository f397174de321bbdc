#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/evt/EventLogRecord.h"
#include "platform/Types.h"
#include "formats/evtx/Reader.h"
#include "platform/image/HostPaths.h"
#include "platform/image/ImageEventLogs.h"
#include "platform/image/UnreadableFiles.h"
#include "support/Text.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/EvtWriter.h"
#include "testlib/writers/EvtxWriter.h"

namespace korvane::platform::image {
namespace {

using korvane::testing::TempFolder;

constexpr std::uint64_t kCreated = 131124751716816406ULL;  // 2016-07-08T18:12:51.6816406Z

// An EVTX log of `count` classic-style events, record numbers from `first`.
std::vector<std::uint8_t> evtxLog(std::uint64_t first, int count, std::u16string provider = u"EventLog",
                                  std::u16string channel = u"System") {
  std::vector<korvane::testing::EvtxEvent> events;
  for (int i = 0; i < count; ++i) {
    korvane::testing::EvtxEvent e;
    e.recordId = first + static_cast<std::uint64_t>(i);
    e.timeCreated = kCreated;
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

struct Classic {
  std::uint32_t number;
  std::uint32_t eventId;
  std::string source;
  std::vector<std::string> strings;
};

// Reads a log through ReadEventLogW's contract with a buffer of `size` bytes that grows to what
// is asked for, as the classic reader does.
std::vector<Classic> readAll(ClassicLog& log, std::uint32_t size, int* insufficient = nullptr) {
  std::vector<Classic> out;
  std::vector<std::uint8_t> buffer(size);
  for (int calls = 0; calls < 10000; ++calls) {
    std::uint32_t read = 0, needed = 0, error = 0;
    if (!log.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), read, needed, error)) {
      if (error == korvane::win_error::insufficientBuffer && needed > 0) {
        EXPECT_GT(needed, buffer.size());
        if (insufficient) ++*insufficient;
        buffer.resize(needed);
        continue;
      }
      EXPECT_EQ(error, korvane::win_error::handleEof);
      EXPECT_EQ(read, 0u);
      break;
    }
    EXPECT_GT(read, 0u);
    for (std::uint32_t at = 0; at < read;) {
      const auto r = formats::evt::parseEventLogRecord(formats::ByteView(buffer.data() + at, read - at));
      if (!r) {
        ADD_FAILURE() << "not a whole record at " << at;
        return out;
      }
      Classic c{r->recordNumber, r->eventId, toUtf8(r->sourceName), {}};
      for (const auto& s : r->strings) c.strings.push_back(toUtf8(s));
      out.push_back(std::move(c));
      at += r->length;
    }
  }
  return out;
}

TEST(ImageEventLogs, ReadEventLogBufferContract) {
  TempFolder temp;
  temp.write("Logs/system.EVTX", evtxLog(1, 5));
  ImageClassicEventLog logs(temp.path() / "Logs", temp.path() / "config");

  // A buffer that holds them all: one call, then the end of the log.
  auto log = logs.openLive(u"System");
  ASSERT_TRUE(log);
  int insufficient = 0;
  auto records = readAll(*log, 65536, &insufficient);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(insufficient, 0);
  EXPECT_EQ(records[0].number, 1u);
  EXPECT_EQ(records[4].number, 5u);
  EXPECT_EQ(records[2].eventId, 0x80001777u);  // 6007 with qualifiers 0x8000
  EXPECT_EQ(records[2].source, "EventLog");
  EXPECT_EQ(records[2].strings, (std::vector<std::string>{"string 2", std::string(80, 'x')}));

  // A buffer too small for the first record: error 122 and the size needed, then the same record.
  log = logs.openLive(u"system");
  insufficient = 0;
  records = readAll(*log, 64, &insufficient);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_GE(insufficient, 1);
  EXPECT_EQ(records[0].number, 1u);

  // After the end, reads keep answering end-of-file.
  std::vector<std::uint8_t> buffer(65536);
  std::uint32_t read = 1, needed = 1, error = 0;
  EXPECT_FALSE(log->read(buffer.data(), 65536, read, needed, error));
  EXPECT_EQ(error, korvane::win_error::handleEof);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(needed, 0u);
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
  temp.write("config/SecEvent.Evt", std::string(4096, 'j'));
  temp.write("Logs/junk.evtx", std::string(8192, 'j'));
  ImageClassicEventLog logs(temp.path() / "Logs", temp.path() / "config");

  auto application = logs.openLive(u"Application");
  ASSERT_TRUE(application);
  EXPECT_EQ(readAll(*application, 65536).size(), 2u);
  // No System.evtx: the XP-era SysEvent.Evt, whose records are handed over as they are.
  auto system = logs.openLive(u"System");
  ASSERT_TRUE(system);
  const auto xp = readAll(*system, 65536);
  ASSERT_EQ(xp.size(), 1u);
  EXPECT_EQ(xp[0].number, 41u);
  EXPECT_EQ(xp[0].eventId, 0x80001775u);
  EXPECT_FALSE(logs.openLive(u"Security"));  // not an event log
  EXPECT_FALSE(logs.openLive(u"Nothing"));
  EXPECT_FALSE(logs.openLive(u"..\\Logs\\Application"));

  auto archive = logs.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\ARCHIVE-System-2020-01-01.evtx");
  ASSERT_TRUE(archive);
  EXPECT_EQ(readAll(*archive, 65536).size(), 1u);
  EXPECT_TRUE(logs.openBackup(fromUtf8((temp.path() / "Logs/Application.evtx").string())));
  EXPECT_FALSE(logs.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\missing.evtx"));
  EXPECT_FALSE(logs.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\junk.evtx"));
}

TEST(ImageEventLogs, XmlQueriesOverChannelsAndFiles) {
  TempFolder temp;
  temp.write("Logs/Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx",
             evtxLog(1, 3, u"Microsoft-Windows-WLAN-AutoConfig", u"Microsoft-Windows-WLAN-AutoConfig/Operational"));
  temp.write("Logs/junk.evtx", std::string(8192, 'j'));
  ImageXmlEventLog logs(temp.path() / "Logs", {});

  std::uint32_t error = 1;
  auto query = logs.query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x101, error);
  ASSERT_TRUE(query);
  EXPECT_EQ(error, 0u);
  std::u16string xml;
  std::vector<std::string> events;
  while (query->next(xml, 5000)) events.push_back(toUtf8(xml));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].rfind("<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System>"
                            "<Provider Name='Microsoft-Windows-WLAN-AutoConfig'/><EventID Qualifiers='32768'>6005</EventID>",
                            0),
            0u)
      << events[0];
  EXPECT_NE(events[2].find("<TimeCreated SystemTime='2016-07-08T18:12:51.681640600Z'/><EventRecordID>3</EventRecordID>"),
            std::string::npos);
  EXPECT_NE(events[2].find("<Channel>Microsoft-Windows-WLAN-AutoConfig/Operational</Channel>"), std::string::npos);
  EXPECT_FALSE(query->next(xml, 5000));

  EXPECT_TRUE(logs.query(u"C:\\Windows\\System32\\winevt\\Logs\\Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx",
                         0x102, error));
  EXPECT_FALSE(logs.query(u"Microsoft-Windows-Nothing/Operational", 0x101, error));
  EXPECT_EQ(error, 15007u);
  EXPECT_FALSE(logs.query(u"C:\\missing.evtx", 0x102, error));
  EXPECT_EQ(error, 2u);
  EXPECT_FALSE(logs.query(u"C:\\junk.evtx", 0x102, error));
  EXPECT_EQ(error, 13u);
  EXPECT_FALSE(logs.query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x100, error));
  EXPECT_EQ(error, 87u);
}

TEST(ImageEventLogs, LogsOfAnInstallation) {
  TempFolder temp;
  temp.write("root/WINDOWS/system32/WINEVT/logs/System.evtx", evtxLog(1, 2));
  temp.write("root/WINDOWS/system32/WINEVT/logs/Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx", evtxLog(1, 1));
  std::string problem;
  auto root = ImageRoot::open(temp.path() / "root", u"", problem);
  ASSERT_TRUE(root) << problem;
  ImageClassicEventLog classic(root);
  auto system = classic.openLive(u"System");
  ASSERT_TRUE(system);
  EXPECT_EQ(readAll(*system, 65536).size(), 2u);
  EXPECT_TRUE(classic.openBackup(u"C:\\Windows\\System32\\winevt\\Logs\\System.evtx"));
  EXPECT_FALSE(classic.openBackup(u"D:\\Windows\\System32\\winevt\\Logs\\System.evtx"));
  ImageXmlEventLog xml(root);
  std::uint32_t error = 0;
  EXPECT_TRUE(xml.query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x101, error));
}

TEST(ImageEventLogs, CorpusLogsAsTheClassicViewSeesThem) {
  KORVANE_REQUIRE_CORPUS();
  const auto folder = korvane::testing::corpusRoot() / "evtx/AndrewRathbun__DFIRArtifactMuseum/Win10/BelkasoftCTF_InsiderThreat";
  ImageClassicEventLog logs(folder, korvane::testing::corpusRoot() / "evt/log2timeline__plaso");
  auto system = logs.openLive(u"System");
  ASSERT_TRUE(system);
  const auto records = readAll(*system, 65536);
  EXPECT_EQ(records.size(), 1766u);
  int started = 0;
  for (const Classic& r : records)
    if (r.source == "EventLog" && (r.eventId & 0xFFFF) == 6005) ++started;
  EXPECT_EQ(started, 22);  // as libevtx counts them
  auto backup = logs.openBackup(u"C:\\WINDOWS\\system32\\config\\SysEvent.Evt");
  ASSERT_TRUE(backup);
  EXPECT_EQ(readAll(*backup, 65536).size(), 6063u);
}

// Logs are read a chunk at a time (the header block and one chunk in memory): every record the
// whole-file reader finds comes out, in its order, whatever the header's chunk count says and
// when the last chunk is cut short.
TEST(ImageEventLogs, ALogReadAChunkAtATimeGivesTheWholeFilesRecords) {
  KORVANE_REQUIRE_CORPUS();
  const struct {
    const char* file;
    std::size_t records;  // as libevtx counts them; 0: not compared
  } cases[] = {
      {"evtx/log2timeline__plaso/evtx/System.evtx", 5009},   // 33 chunks, the header counts 27
      {"evtx/log2timeline__plaso/evtx/System2.evtx", 0},     // truncated inside its third chunk
      {"evtx/AndrewRathbun__DFIRArtifactMuseum/Win10/BelkasoftCTF_InsiderThreat/System.evtx", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = korvane::testing::corpusRoot() / c.file;
    const auto bytes = korvane::testing::readFileBytes(path);
    std::vector<std::u16string> whole;
    formats::evtx::EvtxReader reader(formats::ByteView(bytes.data(), bytes.size()));
    for (std::u16string xml; reader.next(); xml.clear())
      if (reader.renderXml(xml)) whole.push_back(xml);
    if (c.records != 0) {
      EXPECT_EQ(whole.size(), c.records);
    }

    ImageXmlEventLog logs(path.parent_path(), {});
    std::uint32_t error = 0;
    auto query = logs.query(hostName(path), evt_query_flags::filePath, error);
    ASSERT_TRUE(query);
    std::vector<std::u16string> chunked;
    for (std::u16string xml; query->next(xml, 0);) chunked.push_back(xml);
    ASSERT_EQ(chunked.size(), whole.size());
    EXPECT_TRUE(chunked == whole);
  }
}

// An .Evt log is a ring read whole; one past the limit (a sparse file here) is not read but named,
// so the export can say which evidence it lacks.
TEST(ImageEventLogs, AnEvtLogTooLargeToReadIsNamedAndLeftOut) {
  TempFolder temp;
  const auto big = temp.write("config/SysEvent.Evt", korvane::testing::writeEvt({}));
  std::filesystem::resize_file(big, (1024u << 20) + 1);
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
