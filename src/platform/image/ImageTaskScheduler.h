#pragma once
// The Task Scheduler of an offline installation: the task files under Windows\System32\Tasks
// (one XML file per task, one folder per scheduler folder) and the last-run times the scheduler
// keeps in the SOFTWARE hive's task cache, read through the platform's registry.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/TaskScheduler.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

class ImageTaskScheduler final : public TaskScheduler {
 public:
  // The tasks of the installation under `root`.
  explicit ImageTaskScheduler(std::shared_ptr<const ImageRoot> root);
  // The tasks under a folder of this machine that stands for Windows\System32\Tasks.
  explicit ImageTaskScheduler(std::filesystem::path tasksFolder);

  // A folder's own tasks, then its subfolders depth first, each in name order ignoring case
  // (the order the scheduler keeps). Hidden tasks are included; files that are no task
  // definition are left out. Last-run times come in local time, as the live scheduler gives them.
  void walk(const std::function<void(const ScheduledTask&)>& onTask) override;

 private:
  std::shared_ptr<const ImageRoot> root_;
  std::optional<std::filesystem::path> tasksFolder_;
};

}  // namespace korvane::platform::image
