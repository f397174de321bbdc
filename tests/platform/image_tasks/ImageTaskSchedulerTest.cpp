/*
 * Tests the task scheduler read from an image's Tasks folder. SetUp writes task XML files as
 * UTF-16LE and puts TaskCache entries into a FakeRegistry. platformWithCache installs that
 * registry with a fixed two-hour zone, so last-run times can be checked in local time.
 * ImageTaskScheduler walks the folder and hands each ScheduledTask to a callback, which walkAll
 * collects in order. The tests check walk order, parsed actions, last-run times from DynamicInfo,
 * missing folders, finding tasks under an image root and a corpus folder.
 */
#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "platform/Platform.h"
#include "platform/image/ImageRoot.h"
#include "platform/image/ImageTaskScheduler.h"
#include "platform/image_tasks/FakeRegistry.h"
#include "testlib/CalendarTime.h"
#include "testlib/TestFiles.h"

namespace korvane::platform::image {
namespace {

using korvane::testing::FakeRegistry;
using korvane::testing::TempFolder;

// The Tree and Tasks keys both live under this LocalMachine path, the only root FakeRegistry
// serves.
constexpr const char16_t* kCache = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Schedule\\TaskCache";

// A zone two hours east of UTC, all year.
class PlusTwoHours final : public TimeService {
 public:
  // Converts the calendar time to FILETIME and shifts it by two hours; a calendar value that does
  // not convert fails.
  bool utcToLocal(const SystemTime& utc, SystemTime& local) override {
    const auto time = fileTimeOfCalendar(utc);
    if (!time) return false;
    local = fileTimeToCalendar(*time + 2 * 3600 * kTicksPerSecond);
    return true;
  }
  bool localToUtc(const SystemTime& local, SystemTime& utc) override {
    const auto time = fileTimeOfCalendar(local);
    if (!time) return false;
    utc = fileTimeToCalendar(*time - 2 * 3600 * kTicksPerSecond);
    return true;
  }
  FileTime utcToLocalNowOffset(FileTime utc) override { return utc + 2 * 3600 * kTicksPerSecond; }
  FileTime localToUtcNowOffset(FileTime local) override { return local - 2 * 3600 * kTicksPerSecond; }
  std::u16string formatShortDate(const SystemTime&) override { return {}; }
  std::u16string formatTime(const SystemTime&) override { return {}; }
};

// Follows each char with a zero byte, which gives UTF-16LE only for ASCII text; every caller here
// passes ASCII.
std::string taskXml(const std::string& actions, bool hidden = false) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Task version=\"1.2\" "
                    "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n<Settings><Hidden>";
  xml += hidden ? "true" : "false";
  xml += "</Hidden></Settings>\n<Actions Context=\"Author\">" + actions + "</Actions>\n</Task>\n";
  // As the scheduler writes it: UTF-16LE with a byte-order mark.
  std::string out = "\xFF\xFE";
  for (const char c : xml) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string exec(const std::string& command) { return "<Exec><Command>" + command + "</Command></Exec>"; }

// A zeroed buffer of size bytes with the first byte 3 and lastRun little-endian at bytes 12 to 19.
// The default is 36 bytes, and 28 gives the shorter form.
std::vector<std::uint8_t> dynamicInfo(FileTime lastRun, std::size_t size = 36) {
  std::vector<std::uint8_t> data(size, 0);
  data[0] = 3;
  for (int i = 0; i < 8; ++i) data[12 + i] = static_cast<std::uint8_t>(lastRun >> (8 * i));
  return data;
}

using korvane::testing::at;

std::vector<ScheduledTask> walkAll(TaskScheduler& scheduler) {
  std::vector<ScheduledTask> tasks;
  scheduler.walk([&](const ScheduledTask& task) { tasks.push_back(task); });
  return tasks;
}

class ImageTaskSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Own tasks before subfolders; names in order ignoring case; folders depth first.
    tasks_.write("Tasks/zeta", taskXml(exec("C:\\z.exe")));
    tasks_.write("Tasks/Alpha", taskXml(exec("C:\\a.exe")));
    tasks_.write("Tasks/A/B/T", taskXml(exec("%windir%\\tool.exe")));
    tasks_.write("Tasks/A/B/t2", taskXml(exec("first.exe") +
                                         "<ComHandler><ClassId>{DCFD3EA8-D960-4719-8206-490AE315F94F}</ClassId>"
                                         "</ComHandler>" +
                                         exec("second.exe")));
    tasks_.write("Tasks/A/own", taskXml(exec("own.exe"), true));
    tasks_.write("Tasks/b/x", taskXml(exec("x.exe")));
    // A non-task file in a task folder; it is absent from every walk.
    tasks_.write("Tasks/A/notes.txt", std::string("not a task"));

    // The Tree key path mirrors the task path, and its Id names the Tasks key that holds
    // DynamicInfo.
    registry_->setString(std::u16string(kCache) + u"\\Tree\\A\\B\\T", u"Id", u"{11111111-2222-3333-4444-555555555555}");
    registry_->setBinary(std::u16string(kCache) + u"\\Tasks\\{11111111-2222-3333-4444-555555555555}", u"DynamicInfo",
                         dynamicInfo(at(2022, 3, 10, 15, 59) + 1234567));
    // Windows 7's shorter form.
    registry_->setString(std::u16string(kCache) + u"\\Tree\\zeta", u"Id", u"{AAAAAAAA-0000-0000-0000-000000000000}");
    registry_->setBinary(std::u16string(kCache) + u"\\Tasks\\{AAAAAAAA-0000-0000-0000-000000000000}", u"DynamicInfo",
                         dynamicInfo(at(2013, 8, 24, 12, 42), 28));
    // Registered but never run.
    registry_->setString(std::u16string(kCache) + u"\\Tree\\Alpha", u"Id", u"{BBBBBBBB-0000-0000-0000-000000000000}");
    registry_->setBinary(std::u16string(kCache) + u"\\Tasks\\{BBBBBBBB-0000-0000-0000-000000000000}", u"DynamicInfo",
                         dynamicInfo(0));
    // A damaged value.
    registry_->setString(std::u16string(kCache) + u"\\Tree\\b\\x", u"Id", u"{CCCCCCCC-0000-0000-0000-000000000000}");
    // Six bytes, too short to hold a time at offset 12.
    registry_->setBinary(std::u16string(kCache) + u"\\Tasks\\{CCCCCCCC-0000-0000-0000-000000000000}", u"DynamicInfo",
                         {3, 0, 0, 0, 1, 2});
  }

  // Copies the shared registry pointer, so the fixture and the platform see one registry.
  Platform platformWithCache() const {
    Platform platform;
    platform.registry = registry_;
    platform.time = std::make_shared<PlusTwoHours>();
    return platform;
  }

  TempFolder tasks_;
  std::shared_ptr<FakeRegistry> registry_ = std::make_shared<FakeRegistry>();
};

TEST_F(ImageTaskSchedulerTest, WalksFoldersDepthFirstInNameOrder) {
  ScopedPlatform platform(platformWithCache());
  ImageTaskScheduler scheduler(tasks_.path() / "Tasks");
  std::vector<std::u16string> paths, names;
  for (const auto& task : walkAll(scheduler)) {
    paths.push_back(task.path);
    names.push_back(task.name);
  }
  // The root's own tasks come first, Alpha before zeta ignoring case. Then come A's own task, then
  // A\B, then b, as A sorts before b.
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"\\Alpha", u"\\zeta", u"\\A\\own", u"\\A\\B\\T", u"\\A\\B\\t2",
                                                u"\\b\\x"}));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"zeta", u"own", u"T", u"t2", u"x"}));
}

TEST_F(ImageTaskSchedulerTest, ActionsAndLastRunTimesInLocalTime) {
  ScopedPlatform platform(platformWithCache());
  ImageTaskScheduler scheduler(tasks_.path() / "Tasks");
  std::map<std::u16string, ScheduledTask> byPath;
  for (const auto& task : walkAll(scheduler)) byPath[task.path] = task;

  const auto& t = byPath.at(u"\\A\\B\\T");
  // 15:59 UTC plus two hours gives 17:59 local, with the extra 1234567 ticks carried through.
  EXPECT_EQ(t.lastRunTimeLocal, at(2022, 3, 10, 17, 59) + 1234567);
  ASSERT_EQ(t.actions.size(), 1u);
  EXPECT_EQ(t.actions[0].type, task_action_type::exec);
  EXPECT_EQ(t.actions[0].path, u"%windir%\\tool.exe");  // expanded by the reader of the walk, not here

  const auto& t2 = byPath.at(u"\\A\\B\\t2");
  // Exec and ComHandler actions keep their order in the document.
  ASSERT_EQ(t2.actions.size(), 3u);
  EXPECT_EQ(t2.actions[0].path, u"first.exe");
  EXPECT_EQ(t2.actions[1].type, task_action_type::comHandler);
  EXPECT_EQ(t2.actions[1].classId, u"{DCFD3EA8-D960-4719-8206-490AE315F94F}");
  EXPECT_EQ(t2.actions[2].path, u"second.exe");
  EXPECT_EQ(t2.lastRunTimeLocal, 0u) << "no cache entry";

  // 12:42 UTC becomes 14:42 local.
  EXPECT_EQ(byPath.at(u"\\zeta").lastRunTimeLocal, at(2013, 8, 24, 14, 42)) << "the 28-byte form";
  EXPECT_EQ(byPath.at(u"\\Alpha").lastRunTimeLocal, 0u) << "never ran";
  EXPECT_EQ(byPath.at(u"\\b\\x").lastRunTimeLocal, 0u) << "damaged DynamicInfo";
  EXPECT_EQ(byPath.at(u"\\A\\own").actions[0].path, u"own.exe") << "hidden tasks are walked";
}

TEST(ImageTaskScheduler, NothingWithoutATasksFolder) {
  TempFolder empty;
  ImageTaskScheduler missing(empty.path() / "Tasks");
  EXPECT_TRUE(walkAll(missing).empty());
  // A null root also gives an empty walk.
  ImageTaskScheduler noRoot(std::shared_ptr<const ImageRoot>{});
  EXPECT_TRUE(walkAll(noRoot).empty());
}

TEST(ImageTaskScheduler, FindsTheTasksOfAnInstallation) {
  TempFolder image;
  // Written as WINDOWS/system32/TASKS, so the Tasks folder is found ignoring case.
  image.write("WINDOWS/system32/TASKS/Microsoft/Windows/Defrag/ScheduledDefrag",
              taskXml(exec("%windir%\\system32\\defrag.exe")));
  std::string error;
  const auto root = ImageRoot::open(image.path(), u"", error);
  ASSERT_TRUE(root) << error;
  ImageTaskScheduler scheduler(root);
  const auto tasks = walkAll(scheduler);
  ASSERT_EQ(tasks.size(), 1u);
  // The path is relative to the Tasks folder, with backslashes.
  EXPECT_EQ(tasks[0].path, u"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag");
}

// The corpus's Tasks folder of a Windows 10 machine: every task comes out, in the walk's order.
TEST(ImageTaskScheduler, CorpusTasksFolder) {
  KORVANE_REQUIRE_CORPUS();
  ImageTaskScheduler scheduler(korvane::testing::corpusRoot() / "task/AndrewRathbun__DFIRArtifactMuseum/Win10/APTSimulatorVM");
  const auto tasks = walkAll(scheduler);
  ASSERT_EQ(tasks.size(), 202u);
  EXPECT_EQ(tasks.front().path, u"\\GameOver");
  EXPECT_EQ(tasks[1].path, u"\\GoogleUpdateTaskMachineCore{CF8953F0-7413-4BC6-94A3-B0282ACC3AE4}");
  // Seven tasks of the root, then the first folder below it that holds tasks.
  EXPECT_EQ(tasks[6].path, u"\\OneDrive Standalone Update Task-S-1-5-21-2212929841-2730996645-2649195864-1000");
  EXPECT_EQ(tasks[7].path, u"\\Microsoft\\Windows\\.NET Framework\\.NET Framework NGEN v4.0.30319");
  EXPECT_EQ(tasks[8].path, u"\\Microsoft\\Windows\\.NET Framework\\.NET Framework NGEN v4.0.30319 64");
  for (std::size_t i = 1; i < tasks.size(); ++i) {
    // Within one folder, names ascend ignoring case; a folder's tasks precede its subfolders'.
    const auto folderOf = [](const std::u16string& path) { return path.substr(0, path.rfind(u'\\')); };
    // Order is checked only between neighbours in the same folder.
    if (folderOf(tasks[i].path) == folderOf(tasks[i - 1].path)) {
      EXPECT_LT(compareNoCase(tasks[i - 1].name, tasks[i].name), 0) << toUtf8(tasks[i].path);
    }
    // Each corpus task has exactly one action.
    EXPECT_EQ(tasks[i].actions.size(), 1u);
  }
}

}  // namespace
}  // namespace korvane::platform::image
