/*
 * Writes a scheduled-task XML file, a DynamicInfo blob and a SOFTWARE hive holding the TaskCache
 * keys, then reads them back with the project's task and hive readers and with xmllint and pyregf.
 * sampleTask puts XML special characters into its text so that escaping is exercised.
 * taskCacheHive registers one task that has run and one that never ran, and both the hive reader
 * test and the pyregf test use it. The external-tool tests skip when xmllint or pyregf is missing.
 */
#include <gtest/gtest.h>

#include <string>

#include "Oracle.h"
#include "base/Text.h"
#include "formats/regf/Hive.h"
#include "formats/task/DynamicInfo.h"
#include "formats/task/TaskDefinition.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/TaskWriter.h"

namespace korvane::testing {
namespace {

constexpr std::uint64_t kLastRun = 132000000001234567ULL;

ScheduledTask sampleTask() {
  ScheduledTask task;
  task.uri = u"\\A\\B\\T";
  // The < and & must come out escaped, or the reader and xmllint below reject the file.
  task.description = u"Checks <things> & more";
  task.hidden = true;
  // The three actions mix two kinds and put a COM handler between two executables, so the reader
  // must keep their order.
  task.actions = {TaskAction::exec(u"%windir%\\tool.exe", u"/out \"a&b.txt\""),
                  TaskAction::comHandler(u"{A6BA00FE-40E8-477C-B713-C64A14F18ADB}", u"<Data/>"),
                  TaskAction::exec(u"C:\\Program Files\\Second\\second.exe")};
  return task;
}

TEST(TaskWriter, TaskFileReadsBackThroughTheTaskReader) {
  const Bytes bytes = writeTaskXml(sampleTask());
  ASSERT_GE(bytes.size(), 2u);
  // The task file is expected to start with the UTF-16 little-endian byte order mark FF FE.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  std::string error;
  const auto task = formats::task::readTaskDefinition(formats::ByteView(bytes), &error);
  ASSERT_TRUE(task.has_value()) << error;
  EXPECT_TRUE(task->complete);
  EXPECT_TRUE(task->hidden);
  ASSERT_EQ(task->actions.size(), 3u);
  EXPECT_EQ(task->actions[0].type, formats::task::action_type::exec);
  EXPECT_EQ(task->actions[0].command, u"%windir%\\tool.exe");
  EXPECT_EQ(task->actions[1].type, formats::task::action_type::comHandler);
  EXPECT_EQ(task->actions[1].classId, u"{A6BA00FE-40E8-477C-B713-C64A14F18ADB}");
  EXPECT_EQ(task->actions[2].command, u"C:\\Program Files\\Second\\second.exe");
}

TEST(TaskWriter, TaskFileIsWellFormedXml) {
  KORVANE_REQUIRE_TOOL("xmllint");
  TempFolder folder;
  const auto path = folder.write("T", writeTaskXml(sampleTask()));
  const ToolOutput out = runTool("xmllint", {"--noout", path.string()});
  EXPECT_EQ(out.exitCode, 0) << out.text;
  // The XPath string() returns the unescaped text, so &amp; and the quotes must decode back to the
  // original arguments; xmllint adds the trailing newline.
  const ToolOutput text = runTool("xmllint", {"--xpath", "string(//*[local-name()='Arguments'])", path.string()});
  EXPECT_EQ(text.text, "/out \"a&b.txt\"\n");
}

TEST(TaskWriter, DynamicInfoCarriesTheLastRunTime) {
  for (const bool windows7 : {false, true}) {
    // The fields are path, task GUID, last run, registration time (1000 ticks earlier), state 3,
    // last result 0x41301 and last success time.
    TaskCacheEntry entry{u"\\T", "{11111111-2222-3333-4444-555555555555}", kLastRun, kLastRun - 1000, 3, 0x41301, kLastRun + 5};
    entry.windows7Form = windows7;
    const Bytes bytes = dynamicInfo(entry);
    // The Windows 7 form is 8 bytes shorter, one 64-bit time, and it holds no last-success time,
    // which therefore reads back as 0.
    EXPECT_EQ(bytes.size(), windows7 ? 28u : 36u);
    const auto info = formats::task::readDynamicInfo(formats::ByteView(bytes));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, 3u);
    EXPECT_EQ(info->lastRunTime, kLastRun);
    EXPECT_EQ(info->registrationTime, kLastRun - 1000);
    EXPECT_EQ(info->taskState, 3u);
    EXPECT_EQ(info->lastResult, 0x41301u);
    EXPECT_EQ(info->lastSuccessTime, windows7 ? 0 : kLastRun + 5);
  }
}

HiveWriter taskCacheHive() {
  HiveWriter software;
  addTaskCache(software.root(), {u"\\A\\B\\T", "{11111111-2222-3333-4444-555555555555}", kLastRun});
  // A last run of 0 gives a task that never ran; its DynamicInfo should still be written, with a
  // zero time.
  addTaskCache(software.root(), {u"\\Never", "{66666666-7777-8888-9999-AAAAAAAAAAAA}", 0});
  return software;
}

TEST(TaskWriter, TaskCacheReadsBackThroughTheHiveReader) {
  const Bytes bytes = taskCacheHive().build();
  const auto hive = formats::regf::Hive::open(std::span<const std::uint8_t>(bytes));
  ASSERT_TRUE(hive.has_value());
  // The TaskCache path is relative to the hive root, because the writer adds it under root() of a
  // SOFTWARE hive.
  const std::u16string cache = u"Microsoft\\Windows NT\\CurrentVersion\\Schedule\\TaskCache";
  const auto tree = hive->openPath(cache + u"\\Tree\\A\\B\\T");
  ASSERT_TRUE(tree.has_value());
  std::vector<std::uint8_t> scratch;
  const auto id = tree->value(u"Id")->data(scratch);
  ASSERT_TRUE(id.has_value());
  // The Id value holds UTF-16 text with a terminating null, so size / 2 - 1 code units drop it.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(id->data()), id->size() / 2 - 1),
            u"{11111111-2222-3333-4444-555555555555}");
  const auto task = hive->openPath(cache + u"\\Tasks\\{11111111-2222-3333-4444-555555555555}");
  ASSERT_TRUE(task.has_value());
  const auto dynamic = task->value(u"DynamicInfo")->data(scratch);
  ASSERT_TRUE(dynamic.has_value());
  EXPECT_EQ(formats::task::readDynamicInfo(*dynamic)->lastRunTime, kLastRun);
}

TEST(TaskWriter, PyregfSeesTheTaskCache) {
  KORVANE_REQUIRE_PYTHON_MODULE("pyregf");
  TempFolder folder;
  const auto path = folder.write("SOFTWARE", taskCacheHive().build());
  // The script reads the last run time as a little-endian 64-bit value at bytes 12 to 20 of
  // DynamicInfo and prints the blob length, which should be 36 for both entries.
  const ToolOutput out = runPython(R"(
import sys, struct, pyregf
f = pyregf.file()
f.open(sys.argv[1])
cache = 'Microsoft\\Windows NT\\CurrentVersion\\Schedule\\TaskCache'
for path in ('\\A\\B\\T', '\\Never'):
    tree = f.get_key_by_path(cache + '\\Tree' + path)
    task_id = tree.get_value_by_name('Id').get_data_as_string()
    info = f.get_key_by_path(cache + '\\Tasks\\' + task_id).get_value_by_name('DynamicInfo').data
    print(path, task_id, len(info), struct.unpack('<Q', info[12:20])[0])
)", path);
  ASSERT_EQ(out.exitCode, 0) << out.text;
  EXPECT_EQ(out.text,
            "\\A\\B\\T {11111111-2222-3333-4444-555555555555} 36 132000000001234567\n"
            "\\Never {66666666-7777-8888-9999-AAAAAAAAAAAA} 36 0\n");
}

}  // namespace
}  // namespace korvane::testing
