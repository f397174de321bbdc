#pragma once
// The last run of every registered scheduled task.

#include <string>

#include "base/Types.h"

namespace korvane {

struct TaskRunRecord {
  FileTime lastRunTimeLocal = 0;  // local time, as the scheduler reports it
  std::u16string name;            // at most 254 characters
  std::u16string taskPath;        // at most 510: "\A\B\T"
  std::u16string programPath;     // the command action's program, expanded (at most 259)
  std::u16string handlerServerPath;  // the COM handler's in-process server, expanded (at most 259)
};

class TaskRunReader {
 public:
  virtual ~TaskRunReader() = default;
  // Walks every folder of the scheduler and calls onTaskRun for every task.
  void readTaskRuns();

 protected:
  virtual void onTaskRun(const TaskRunRecord& record) = 0;
};

}  // namespace korvane
