#pragma once
// Writes Task Scheduler 2.0 tasks as Windows stores them: the task file under
// Windows\System32\Tasks (XML, UTF-16 LE with a byte-order mark, CRLF lines) and the task
// cache of the SOFTWARE hive (Microsoft\Windows NT\CurrentVersion\Schedule\TaskCache), whose
// Tree key names the task's identifier and whose Tasks\{id} key holds the DynamicInfo value
// with the last run time.
//
//   ScheduledTask task;
//   task.uri = u"\\A\\B\\T";
//   task.actions = {TaskAction::exec(u"%windir%\\tool.exe", u"/quiet")};
//   tree.write("Windows/System32/Tasks/A/B/T", writeTaskXml(task));
//   HiveWriter software;
//   addTaskCache(software.root(), {u"\\A\\B\\T", "{...}", lastRun});

#include <cstdint>
#include <string>
#include <vector>

#include "testlib/writers/HiveWriter.h"
#include "testlib/writers/Bytes.h"

namespace korvane::testing {

struct TaskAction {
  enum class Kind { Exec, ComHandler };
  Kind kind = Kind::Exec;
  std::u16string command;  // Exec
  std::u16string arguments;
  std::u16string workingDirectory;
  std::u16string classId;  // ComHandler, "{...}"
  std::u16string data;

  static TaskAction exec(std::u16string command, std::u16string arguments = {});
  static TaskAction comHandler(std::u16string classId, std::u16string data = {});
};

struct ScheduledTask {
  std::u16string uri;  // the task's path in the scheduler, "\A\B\T"
  std::u16string author = u"WORKGROUP\\alice";
  std::u16string date = u"2019-04-17T18:40:00";  // registration date, local time as written
  std::u16string description;
  std::u16string userId = u"S-1-5-18";
  std::u16string startBoundary = u"2019-04-17T19:00:00";  // a daily time trigger; empty: none
  bool logonTrigger = false;
  bool hidden = false;
  bool enabled = true;
  std::vector<TaskAction> actions;
};

// The task file's text and its bytes as stored (byte-order mark, UTF-16 LE).
std::u16string taskXmlText(const ScheduledTask& task);
Bytes writeTaskXml(const ScheduledTask& task);

struct TaskCacheEntry {
  std::u16string path;  // "\A\B\T"
  std::string id;       // "{GUID}"
  std::uint64_t lastRunTime = 0;  // UTC FILETIME; 0: never ran
  std::uint64_t registrationTime = 0;
  std::uint32_t taskState = 0;
  std::uint32_t lastResult = 0;
  std::uint64_t lastSuccessTime = 0;
  bool windows7Form = false;  // the 28-byte DynamicInfo without the last success time
};

// DynamicInfo: version 3, registration time (4), last run time (12), task state (20), last
// result (24) and, from Windows 8 on, the last successful completion time (28).
Bytes dynamicInfo(const TaskCacheEntry& entry);
inline constexpr std::size_t kDynamicInfoLastRunOffset = 12;

// Adds the entry's Tree and Tasks keys below `softwareRoot` (the SOFTWARE hive's root key).
void addTaskCache(HiveWriter::Key& softwareRoot, const TaskCacheEntry& entry);

}  // namespace korvane::testing
