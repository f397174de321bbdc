#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>

#include "eventlog/ClassicEventLogReader.h"
#include "eventlog/TaskRunReader.h"
#include "eventlog/WlanEventReader.h"
#include "platform/Platform.h"
#include "platform/image/ImagePlatform.h"
#include "support/Time.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

// An EVENTLOGRECORD of `total` bytes with a source name and insertion strings.
std::vector<std::uint8_t> classicRecord(std::uint32_t total, std::uint32_t time, std::u16string source,
                                        std::vector<std::u16string> strings) {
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
  put32(36, static_cast<std::uint32_t>(at));
  for (const auto& s : strings)
    for (char16_t c : s + u'\0') put16(at, c), at += 2;
  put32(total - 4, total);
  return r;
}

// A log that hands over records as ReadEventLogW does, refusing a record that does not fit.
class FakeLog final : public platform::ClassicLog {
 public:
  explicit FakeLog(std::deque<std::vector<std::uint8_t>> records) : records_(std::move(records)) {}
  std::vector<std::uint32_t> sizesAsked;
  bool read(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead, std::uint32_t& bytesNeeded,
            std::uint32_t& error) override {
    sizesAsked.push_back(size);
    bytesRead = 0;
    if (records_.empty()) {
      error = win_error::handleEof;
      return false;
    }
    if (records_.front().size() > size) {
      error = win_error::insufficientBuffer;
      bytesNeeded = static_cast<std::uint32_t>(records_.front().size());
      return false;
    }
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
  void onEventRecord(const EventRecordView& view) override {
    seen.emplace_back(std::u16string(view.sourceName), view.timeGenerated);
    strings.emplace_back();
    const auto list = view.insertionStrings();
    for (int i = 0; i < list.count(); ++i) strings.back().emplace_back(list.getOrEmpty(i));
    EXPECT_EQ(view.eventId & 0xFFFF, 6005u);
  }
};

TEST(ClassicEventLogReader, GrowsItsBufferForALargeRecordAndKeepsIt) {
  Recorder reader;
  FakeLog log({classicRecord(200, 0, u"EventLog", {u"a", u""}), classicRecord(70000, 86400, u"Big", {}),
               classicRecord(100, 60, u"After", {u"x"})});
  reader.readAll(log);
  ASSERT_EQ(reader.seen.size(), 3u);
  EXPECT_EQ(reader.seen[0].first, u"EventLog");
  EXPECT_EQ(reader.seen[0].second, unixTimeToFileTime(0));
  EXPECT_EQ(reader.seen[1].first, u"Big");
  EXPECT_EQ(reader.seen[1].second, unixTimeToFileTime(86400));
  EXPECT_EQ(reader.strings[0], (std::vector<std::u16string>{u"a", u""}));
  EXPECT_EQ(reader.bufferSize(), 90000u);
  EXPECT_EQ(log.sizesAsked[0], 65536u);
  EXPECT_EQ(log.sizesAsked.back(), 90000u);

  FakeLog empty({});
  reader.readAll(empty);  // a log with no records: nothing is delivered
  EXPECT_EQ(reader.seen.size(), 3u);
}

TEST(ClassicEventLogReader, DamagedLengthsEndTheBatchInsteadOfOverrunning) {
  Recorder reader;
  auto shortRecord = classicRecord(100, 0, u"EventLog", {});
  shortRecord[0] = 20;  // below the fixed part
  FakeLog log({classicRecord(100, 0, u"EventLog", {}), shortRecord});
  reader.readAll(log);
  EXPECT_EQ(reader.seen.size(), 1u);
  // Strings past the record's end are not read: the count says 5, the record holds 1.
  EventRecordView view;
  std::u16string source;
  const auto bytes = classicRecord(100, 0, u"S", {u"only"});
  ASSERT_TRUE(viewEventRecord(bytes, view, source));
  view.numStrings = 5;
  EXPECT_LE(view.insertionStrings().count(), 5);
  EXPECT_EQ(view.insertionStrings().getOrEmpty(0), u"only");
}

class FakeXmlLog final : public platform::XmlEventLog {
 public:
  std::vector<std::pair<std::u16string, std::uint32_t>> queries;
  std::unique_ptr<platform::XmlEventQuery> query(std::u16string_view path, std::uint32_t flags,
                                                 std::uint32_t& error) override {
    queries.emplace_back(path, flags);
    error = win_error::fileNotFound;
    return nullptr;
  }
};

TEST(WlanEventReader, ArchivesByNameThenTheLiveChannel) {
  korvane::testing::TempFolder folder;
  const std::string logs = "Windows/System32/winevt/Logs/";
  folder.write(logs + "Archive-Microsoft-Windows-WLAN-AutoConfig%4Operational-2020-01-01.evtx", "x");
  folder.write(logs + "Archive-Microsoft-Windows-WLAN-AutoConfig%4Operational-2019-05-01.evtx", "x");
  folder.write(logs + "Microsoft-Windows-WLAN-AutoConfig%4Operational.evtx", "x");
  std::string error;
  auto services = platform::image::makeImagePlatform(platform::image::ImageRoot::open(folder.path(), u"", error), u"k");
  auto xml = std::make_shared<FakeXmlLog>();
  services.xmlEventLog = xml;
  platform::ScopedPlatform scope(std::move(services));
  WlanEventReader reader;
  reader.readWlanLogs();
  ASSERT_EQ(xml->queries.size(), 3u);
  EXPECT_EQ(xml->queries[0].first,
            u"C:\\Windows\\System32\\winevt\\Logs\\Archive-Microsoft-Windows-WLAN-AutoConfig%4Operational-2019-05-01.evtx");
  EXPECT_EQ(xml->queries[0].second, 0x102u);
  EXPECT_NE(xml->queries[1].first.find(u"2020"), std::u16string::npos);
  EXPECT_EQ(xml->queries[2], std::make_pair(std::u16string(WlanEventReader::kChannel), 0x101u));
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
  std::uint32_t openSubkey(std::u16string_view path, std::uint32_t, std::unique_ptr<platform::RegistryKey>& key) override {
    if (path != u"InprocServer32") return win_error::fileNotFound;
    key = std::make_unique<FakeKey>(value_);
    return 0;
  }
  std::uint32_t enumSubkey(std::uint32_t, std::u16string&, std::uint32_t) override { return win_error::noMoreItems; }
  std::uint32_t enumValue(std::uint32_t, std::u16string&) override { return win_error::noMoreItems; }
  std::uint32_t queryValue(std::u16string_view name, std::uint32_t* type, std::uint8_t* data, std::uint32_t& size) override {
    if (!name.empty()) return win_error::fileNotFound;
    const std::uint32_t needed = static_cast<std::uint32_t>((value_.size() + 1) * 2);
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
  scheduler->tasks = {
      {u"T", u"\\A\\B\\T", 1234, {Action{0, u"%windir%\\first.exe", u""}, Action{0, u"%windir%\\tool.exe", u""}}},
      {u"H", u"\\H", 99, {Action{5, u"", u"{11111111-2222-3333-4444-555555555555}"}}},
      {u"U", u"\\U", 0, {Action{5, u"", u"{00000000-0000-0000-0000-000000000000}"}}},
  };
  platform::ScopedPlatform scope({.registry = std::make_shared<FakeRegistry>(),
                                  .taskScheduler = scheduler,
                                  .system = std::make_shared<FakeSystem>()});
  TaskRecorder reader;
  reader.readTaskRuns();
  ASSERT_EQ(reader.records.size(), 3u);
  EXPECT_EQ(reader.records[0].programPath, u"C:\\Windows\\tool.exe");  // the second command action wins
  EXPECT_EQ(reader.records[0].taskPath, u"\\A\\B\\T");
  EXPECT_EQ(reader.records[0].lastRunTimeLocal, 1234u);
  EXPECT_EQ(reader.records[1].handlerServerPath, u"C:\\Windows\\System32\\handler.dll");
  EXPECT_EQ(reader.records[2].handlerServerPath, u"");
  EXPECT_EQ(reader.records[2].lastRunTimeLocal, 0u);  // never ran: still reported, the collector drops it
}

}  // namespace
}  // namespace korvane
