/*
 * Tests the readers that feed the collector from classic logs, XML event channels and the task
 * scheduler. classicRecord builds raw EVENTLOGRECORD bytes, and FakeLog serves them through
 * ClassicLogBatches::readBatch, so buffer growth and damaged lengths can be traced batch by batch.
 * FakeXmlLog records the path and flags of each query and fails it, which shows the order
 * WlanEventReader opens archives and the live channel. StatedXmlLog replays stated records into
 * the reader's own filtering. FakeScheduler, FakeRegistry with FakeKey and FakeSystem supply
 * tasks, a CLSID's InprocServer32 default value and %windir% expansion, all installed through
 * ScopedPlatform.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>

#include "eventlog/ClassicEventLogReader.h"
#include "eventlog/TaskRunReader.h"
#include "eventlog/WlanEventReader.h"
#include "platform/Platform.h"
#include "platform/win32/ClassicLogBatches.h"
#include "platform/image/ImagePlatform.h"
#include "support/Time.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

// An EVENTLOGRECORD of `total` bytes with a source name and insertion strings.
std::vector<std::uint8_t> classicRecord(std::uint32_t total, std::uint32_t time, std::u16string source,
                                        std::vector<std::u16string> strings) {
  // Offsets follow EVENTLOGRECORD: length at 0, signature at 4, TimeGenerated at 12, EventID at
  // 20, EventType at 24, NumStrings at 26, StringOffset at 36 and SourceName from 56. `total` must
  // hold 56 bytes, the source and the strings with their terminators, plus the trailing 4.
  std::vector<std::uint8_t> r(total, 0);
  auto put32 = [&](std::size_t o, std::uint32_t v) { std::memcpy(&r[o], &v, 4); };
  auto put16 = [&](std::size_t o, std::uint16_t v) { std::memcpy(&r[o], &v, 2); };
  put32(0, total);
  put32(4, 0x654c664c);
  put32(12, time);
  put32(20, 0x80000000u | 6005);
  put16(24, 4);
  put16(26, static_cast<std::uint16_t>(strings.size()));
  std::size_t at = 56;
  for (char16_t c : source + u'\0') put16(at, c), at += 2;
  // The strings start right after the source's terminator, and StringOffset points there.
  put32(36, static_cast<std::uint32_t>(at));
  for (const auto& s : strings)
    for (char16_t c : s + u'\0') put16(at, c), at += 2;
  // The length is repeated in the last four bytes, as the format ends each record.
  put32(total - 4, total);
  return r;
}

// A log that hands over records as ReadEventLogW does, refusing a record that does not fit.
class FakeLog final : public platform::win32::ClassicLogBatches {
 public:
  explicit FakeLog(std::deque<std::vector<std::uint8_t>> records) : records_(std::move(records)) {}
  std::vector<std::uint32_t> sizesAsked;

 protected:
  bool readBatch(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead, std::uint32_t& bytesNeeded,
                 std::uint32_t& error) override {
    // Each offered buffer size is kept, so the tests can follow how the batches grow.
    sizesAsked.push_back(size);
    bytesRead = 0;
    if (records_.empty()) {
      error = win_error::handleEof;
      return false;
    }
    // A front record larger than the buffer copies nothing and reports its size in bytesNeeded, so
    // the caller has to grow the buffer and ask again.
    if (records_.front().size() > size) {
      error = win_error::insufficientBuffer;
      bytesNeeded = static_cast<std::uint32_t>(records_.front().size());
      return false;
    }
    // Otherwise whole records are copied until the next one would overflow; a record is never
    // split across batches.
    while (!records_.empty() && bytesRead + records_.front().size() <= size) {
      std::memcpy(buffer + bytesRead, records_.front().data(), records_.front().size());
      bytesRead += static_cast<std::uint32_t>(records_.front().size());
      records_.pop_front();
    }
    return true;
  }

 private:
  std::deque<std::vector<std::uint8_t>> records_;
};

class Recorder : public ClassicEventLogReader {
 public:
  std::vector<std::pair<std::u16string, FileTime>> seen;
  std::vector<std::vector<std::u16string>> strings;

 protected:
  void onEventRecord(const platform::ClassicEventRecord& record) override {
    seen.emplace_back(record.sourceName, record.timeGenerated);
    strings.push_back(record.strings);
    // Every classicRecord writes 0x80000000 | 6005, so the low 16 bits must come through as 6005.
    EXPECT_EQ(record.eventId & 0xFFFF, 6005u);
  }
};

TEST(ClassicLogBatches, GrowsTheBufferForALargeRecordAndKeepsIt) {
  Recorder reader;
  FakeLog log({classicRecord(200, 0, u"EventLog", {u"a", u""}), classicRecord(70000, 86400, u"Big", {}),
               classicRecord(100, 60, u"After", {u"x"})});
  // Trace of the asks: 65536 returns only the 200-byte record, since 200 + 70000 does not fit. The
  // next 65536 fails needing 70000. Then 90000 returns 70000 + 100, and a last 90000 hits the end,
  // making four asks.
  reader.readAll(log);
  ASSERT_EQ(reader.seen.size(), 3u);
  EXPECT_EQ(reader.seen[0].first, u"EventLog");
  EXPECT_EQ(reader.seen[0].second, unixTimeToFileTime(0));
  EXPECT_EQ(reader.seen[1].first, u"Big");
  EXPECT_EQ(reader.seen[1].second, unixTimeToFileTime(86400));
  EXPECT_EQ(reader.strings[0], (std::vector<std::u16string>{u"a", u""}));
  // The grown buffer is kept for later batches instead of shrinking back.
  EXPECT_EQ(log.bufferSize(), 90000u);
  EXPECT_EQ(log.sizesAsked[0], 65536u);
  EXPECT_EQ(log.sizesAsked.back(), 90000u);

  platform::ClassicEventRecord record;
  // After end-of-file, next answers false without a fifth readBatch.
  EXPECT_FALSE(log.next(record));  // the end stays the end, without asking again
  EXPECT_EQ(log.sizesAsked.size(), 4u);
  FakeLog empty({});
  reader.readAll(empty);  // a log with no records: nothing is delivered
  EXPECT_EQ(reader.seen.size(), 3u);
}

TEST(ClassicLogBatches, DamagedLengthsEndTheBatchInsteadOfOverrunning) {
  Recorder reader;
  auto shortRecord = classicRecord(100, 0, u"EventLog", {});
  shortRecord[0] = 20;  // below the fixed part
  // Both 100-byte records arrive in one batch; the damaged length of 20 stops the walk there, so
  // only the first is delivered.
  FakeLog log({classicRecord(100, 0, u"EventLog", {}), shortRecord});
  reader.readAll(log);
  EXPECT_EQ(reader.seen.size(), 1u);
  // Strings past the record's end are not read: the count says 5, the record holds 1.
  auto bytes = classicRecord(100, 0, u"S", {u"only"});
  // NumStrings now claims 5 while the bytes hold one string. EXPECT_LE leaves the exact count
  // open, but the first string must still be "only".
  bytes[26] = 5;
  platform::ClassicEventRecord record;
  ASSERT_TRUE(platform::readClassicRecord(formats::ByteView(bytes.data(), bytes.size()), record));
  EXPECT_LE(record.strings.size(), 5u);
  EXPECT_EQ(record.strings.at(0), u"only");
  bytes[4] = 0;  // no signature: not a record, and the record is left as it was
  EXPECT_FALSE(platform::readClassicRecord(formats::ByteView(bytes.data(), bytes.size()), record));
  // The earlier successful read is kept, so sourceName is still "S".
  EXPECT_EQ(record.sourceName, u"S");
}

class FakeXmlLog final : public platform::XmlEventLog {
 public:
  std::vector<std::pair<std::u16string, std::uint32_t>> queries;
  std::unique_ptr<platform::XmlEventQuery> query(std::u16string_view path, std::uint32_t flags,
                                                 std::uint32_t& error) override {
    // Every query fails with fileNotFound, so the reader goes on to the next log and all attempts
    // are recorded.
    queries.emplace_back(path, flags);
    error = win_error::fileNotFound;
    return nullptr;
  }
};

TEST(WlanEventReader, ArchivesByNameThenTheLiveChannel) {
  korvane::testing::TempFolder folder;
  const std::string logs = "Windows/System32/winevt/Logs/";
  // The archives are written newest first, yet the queries expect the 2019 archive before the 2020
  // one.
  folder.write(logs + "Archive-Microsoft-Windows-WLAN-AutoConfig%4Operational-2020-01-01.evtx", "x");
  folder.write(logs + "Archive-Microsoft-Windows-WLAN-AutoConfig%4Operational-2019-05-01.evtx", "x");
  folder.write(logs + "Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx", "x");
  std::string error;
  auto services = platform::image::makeImagePlatform(platform::image::ImageRoot::open(folder.path(), u"", error), u"k");
  auto xml = std::make_shared<FakeXmlLog>();
  // The XML service is swapped in after makeImagePlatform, so file listing comes from the image
  // while queries reach FakeXmlLog.
  services.xmlEventLog = xml;
  platform::ScopedPlatform scope(std::move(services));
  WlanEventReader reader;
  reader.readWlanLogs();
  // Three queries: the two archives by full path with flags 0x102, then the live channel by name
  // with 0x101. The live .evtx file is never queried by its path.
  ASSERT_EQ(xml->queries.size(), 3u);
  EXPECT_EQ(xml->queries[0].first,
            u"C:\\Windows\\System32\\winevt\\Logs\\Archive-Microsoft-Windows-WLAN-AutoConfig%4Operational-2019-05-01.evtx");
  EXPECT_EQ(xml->queries[0].second, 0x102u);
  EXPECT_NE(xml->queries[1].first.find(u"2020"), std::u16string::npos);
  EXPECT_EQ(xml->queries[2], std::make_pair(std::u16string(WlanEventReader::kChannel), 0x101u));
}

// A query that hands over the events a test states.
class StatedQuery final : public platform::XmlEventQuery {
 public:
  explicit StatedQuery(std::deque<platform::EventXmlRecord> events) : events_(std::move(events)) {}
  // The second argument is ignored, and events are handed out front first until none are left.
  bool next(platform::EventXmlRecord& record, std::uint32_t) override {
    if (events_.empty()) return false;
    record = events_.front();
    events_.pop_front();
    return true;
  }

 private:
  std::deque<platform::EventXmlRecord> events_;
};

class StatedXmlLog final : public platform::XmlEventLog {
 public:
  std::deque<platform::EventXmlRecord> events;
  std::unique_ptr<platform::XmlEventQuery> query(std::u16string_view, std::uint32_t, std::uint32_t& error) override {
    error = 0;
    // Each query gets its own copy of events, so every query replays them from the start.
    return std::make_unique<StatedQuery>(events);
  }
};

class WlanRecorder : public WlanEventReader {
 public:
  std::vector<WlanEventRecord> records;

 protected:
  bool onWlanEvent(const WlanEventRecord& record) override {
    records.push_back(record);
    return true;
  }
};

TEST(WlanEventReader, KindsAndTheAdapterFallback) {
  const FileTime created = unixTimeToFileTime(1614853230);
  auto event = [&](int id, std::vector<std::pair<std::u16string, std::u16string>> data, FileTime time) {
    platform::EventXmlRecord record;
    record.eventId = id;
    record.created = time;
    for (auto& [name, value] : data) {
      record.dataNames.push_back(name);
      record.dataValues.push_back(value);
    }
    return record;
  };
  auto xml = std::make_shared<StatedXmlLog>();
  // Six events go in and four come out. The 8000 event and the 8001 event with a zero creation
  // time are the two that are not passed on.
  xml->events = {
      event(8001, {{u"SSID", u"Office"}, {u"Adapter", u"Intel AX201"}, {u"AuthenticationAlgorithm", u"WPA2-Personal"}},
            created),
      event(8003, {{u"SSID", u"Office"}, {u"InterfaceDescription", u"NIC"}}, created),
      event(8000, {{u"SSID", u"ignored"}}, created),
      event(8001, {{u"SSID", u"no creation time"}}, 0),
      event(8002, {}, created),
      event(11001, {{u"SSID", std::u16string(200, u'x')}}, created),
  };
  platform::Platform services;
  services.xmlEventLog = xml;
  platform::ScopedPlatform scope(std::move(services));
  WlanRecorder reader;
  // StatedXmlLog reports error 0, and queryLog returns 0 after walking every event.
  EXPECT_EQ(reader.queryLog(WlanEventReader::kChannel, 0x101), 0u);
  ASSERT_EQ(reader.records.size(), 4u);
  EXPECT_EQ(reader.records[0].kind, WlanEventRecord::Connected);
  EXPECT_EQ(reader.records[0].created, created);
  EXPECT_EQ(reader.records[0].interfaceDescription, u"Intel AX201");
  EXPECT_EQ(reader.records[0].authenticationAlgorithm, u"WPA2-Personal");
  EXPECT_EQ(reader.records[1].kind, WlanEventRecord::Disconnected);
  EXPECT_EQ(reader.records[1].interfaceDescription, u"NIC");
  EXPECT_EQ(reader.records[2].kind, WlanEventRecord::ConnectFailed);
  EXPECT_EQ(reader.records[3].kind, WlanEventRecord::Other11001);
  EXPECT_EQ(reader.records[3].ssid.size(), 126u);
}

class FakeScheduler final : public platform::TaskScheduler {
 public:
  std::vector<platform::ScheduledTask> tasks;
  void walk(const std::function<void(const platform::ScheduledTask&)>& onTask) override {
    for (const auto& task : tasks) onTask(task);
  }
};

class FakeKey final : public platform::RegistryKey {
 public:
  explicit FakeKey(std::u16string value) : value_(std::move(value)) {}
  // Only the InprocServer32 subkey exists; it carries the same value as its parent.
  std::uint32_t openSubkey(std::u16string_view path, std::uint32_t, std::unique_ptr<platform::RegistryKey>& key) override {
    if (path != u"InprocServer32") return win_error::fileNotFound;
    key = std::make_unique<FakeKey>(value_);
    return 0;
  }
  std::uint32_t enumSubkey(std::uint32_t, std::u16string&, std::uint32_t) override { return win_error::noMoreItems; }
  std::uint32_t enumValue(std::uint32_t, std::u16string&) override { return win_error::noMoreItems; }
  // Follows the registry's two-call size protocol for the default value only. With null data the
  // needed size is set and 0 returned; with a small buffer, moreData is returned with the needed
  // size. The size counts the terminator in bytes: 29 chars give (29 + 1) * 2 = 60.
  std::uint32_t queryValue(std::u16string_view name, std::uint32_t* type, std::uint8_t* data, std::uint32_t& size) override {
    if (!name.empty()) return win_error::fileNotFound;
    const std::uint32_t needed = static_cast<std::uint32_t>((value_.size() + 1) * 2);
    // The expandSz type is what leads the reader to expand %windir% in the handler path.
    if (type) *type = platform::registry_type::expandSz;
    if (data == nullptr || size < needed) {
      size = needed;
      return data == nullptr ? 0 : win_error::moreData;
    }
    std::memcpy(data, value_.c_str(), needed);
    size = needed;
    return 0;
  }
  std::uint32_t lastWriteTime(FileTime&) override { return 0; }

 private:
  std::u16string value_;
};

class FakeRegistry final : public platform::Registry {
 public:
  std::uint32_t openKey(platform::RegistryRoot root, std::u16string_view path, std::uint32_t,
                        std::unique_ptr<platform::RegistryKey>& key) override {
    // Only this one CLSID under ClassesRoot resolves; any other CLSID gets fileNotFound.
    if (root != platform::RegistryRoot::ClassesRoot || path != u"CLSID\\{11111111-2222-3333-4444-555555555555}")
      return win_error::fileNotFound;
    key = std::make_unique<FakeKey>(u"%windir%\\System32\\handler.dll");
    return 0;
  }
};

class FakeSystem final : public platform::SystemInfo {
 public:
  std::u16string windowsFolder() override { return u"C:\\Windows"; }
  std::u16string systemFolder() override { return u"C:\\Windows\\System32"; }
  bool isWow64Process() override { return false; }
  std::u16string programPath() override { return {}; }
  std::u16string tempFolder() override { return {}; }
  platform::OsVersion osVersion() override { return {}; }
  std::u16string expandEnvironmentStrings(std::u16string_view text) override {
    std::u16string out(text);
    const auto at = out.find(u"%windir%");
    // Only the first %windir% is replaced; 8 is its length.
    if (at != std::u16string::npos) out.replace(at, 8, u"C:\\Windows");
    return out;
  }
};

class TaskRecorder : public TaskRunReader {
 public:
  std::vector<TaskRunRecord> records;

 protected:
  void onTaskRun(const TaskRunRecord& record) override { records.push_back(record); }
};

TEST(TaskRunReader, ExpandsProgramsAndResolvesHandlers) {
  auto scheduler = std::make_shared<FakeScheduler>();
  using Action = platform::ScheduledTaskAction;
  // Actions of type 0 carry a program path, and actions of type 5 carry a CLSID. T has two
  // programs, H a registered CLSID, and U a CLSID that opens no key.
  scheduler->tasks = {
      {u"T", u"\\A\\B\\T", 1234, {Action{0, u"%windir%\\first.exe", u""}, Action{0, u"%windir%\\tool.exe", u""}}},
      {u"H", u"\\H", 99, {Action{5, u"", u"{11111111-2222-3333-4444-555555555555}"}}},
      {u"U", u"\\U", 0, {Action{5, u"", u"{00000000-0000-0000-0000-000000000000}"}}},
  };
  // Services left out of the initializer stay default-constructed.
  platform::ScopedPlatform scope({.registry = std::make_shared<FakeRegistry>(),
                                  .taskScheduler = scheduler,
                                  .system = std::make_shared<FakeSystem>()});
  TaskRecorder reader;
  reader.readTaskRuns();
  ASSERT_EQ(reader.records.size(), 3u);
  EXPECT_EQ(reader.records[0].programPath, u"C:\\Windows\\tool.exe");  // the second command action wins
  EXPECT_EQ(reader.records[0].taskPath, u"\\A\\B\\T");
  EXPECT_EQ(reader.records[0].lastRunTimeLocal, 1234u);
  // The InprocServer32 value comes back as "%windir%\System32\handler.dll" and is expanded through
  // FakeSystem.
  EXPECT_EQ(reader.records[1].handlerServerPath, u"C:\\Windows\\System32\\handler.dll");
  // The unregistered CLSID gives an empty handler path, but the task is still reported.
  EXPECT_EQ(reader.records[2].handlerServerPath, u"");
  EXPECT_EQ(reader.records[2].lastRunTimeLocal, 0u);  // never ran: still reported, the collector drops it
}

}  // namespace
}  // namespace korvane
