#pragma once
// The Task Scheduler 2.0 walk: every registered task, hidden ones included.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Types.h"

namespace korvane::platform {

namespace task_action_type {
inline constexpr std::uint32_t exec = 0;
inline constexpr std::uint32_t comHandler = 5;
}  // namespace task_action_type

struct ScheduledTaskAction {
  std::uint32_t type = 0;
  std::u16string path;     // IExecAction::get_Path, not expanded
  std::u16string classId;  // IComHandlerAction::get_ClassId, in braces
};

struct ScheduledTask {
  std::u16string name;  // IRegisteredTask::get_Name
  std::u16string path;  // IRegisteredTask::get_Path, such as "\A\B\T"
  // get_LastRunTime turned into a FILETIME in local time; 0 when the scheduler has none or the
  // date lies before 1601 (a task that never ran).
  FileTime lastRunTimeLocal = 0;
  std::vector<ScheduledTaskAction> actions;  // in the definition's order
};

class TaskScheduler {
 public:
  virtual ~TaskScheduler() = default;
  // Walks the folders depth first from "\": a folder's own tasks, then its subfolders, each in
  // the scheduler's order. Tasks or folders that cannot be read are left out.
  virtual void walk(const std::function<void(const ScheduledTask&)>& onTask) = 0;
};

}  // namespace korvane::platform
