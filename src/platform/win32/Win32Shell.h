#pragma once
// The running system's shell: shell-link objects, item-ID lists, special folders; and the Task
// Scheduler 2.0 walk. COM is initialised for the thread by the program's start-up.

#include "platform/Shell.h"
#include "platform/TaskScheduler.h"

namespace korvane::platform::win32 {

class Win32Shell final : public Shell {
 public:
  bool shortcutTarget(std::u16string_view linkPath, std::u16string& target) override;
  bool shortcutTarget(std::u16string_view linkPath, std::u16string& target, FindRecord& targetData) override;
  bool pathFromIdList(std::span<const std::uint8_t> idList, std::u16string& path) override;
  bool specialFolderPath(int csidl, std::u16string& path) override;
  // SHGetKnownFolderPath (Vista and later, bound by name): false on XP and for identifiers that
  // are no known folder.
  bool shellFolderPath(std::u16string_view id, std::u16string& path) override;
};

class Win32TaskScheduler final : public TaskScheduler {
 public:
  void walk(const std::function<void(const ScheduledTask&)>& onTask) override;
};

}  // namespace korvane::platform::win32
