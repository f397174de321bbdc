#include "platform/image/ImageTaskScheduler.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "formats/task/DynamicInfo.h"
#include "formats/task/TaskDefinition.h"
#include "platform/Platform.h"
#include "platform/RegistryValue.h"
#include "platform/image/HostPaths.h"

namespace fs = std::filesystem;

namespace korvane::platform::image {
namespace {

constexpr std::u16string_view kTaskCache = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Schedule\\TaskCache";
// Task files are a few kilobytes; anything far larger is no task and is not read.
constexpr std::uintmax_t kLargestTaskFile = 4 * 1024 * 1024;

struct Entry {
  fs::path path;
  std::u16string name;
};

// The entries of `folder` that are regular files (or folders), in name order ignoring case; the
// exact comparison breaks ties. Links are not followed, so the walk cannot loop.
std::vector<Entry> entriesOf(const fs::path& folder, bool folders) {
  std::vector<Entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) continue;
    if (folders ? fs::is_directory(status) : fs::is_regular_file(status))
      entries.push_back({it->path(), hostName(it->path().filename())});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int order = compareNoCase(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return entries;
}

std::optional<std::vector<std::uint8_t>> readSmallFile(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kLargestTaskFile) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The task cache's last-run time (UTC) of the task at `taskPath` ("\A\B\T"): its Tree key names
// its identifier, whose Tasks key holds DynamicInfo. 0 when any of it is missing.
FileTime cachedLastRun(std::u16string_view taskPath) {
  Registry& registry = *current().registry;
  std::unique_ptr<RegistryKey> tree;
  const std::u16string treePath = std::u16string(kTaskCache) + u"\\Tree" + std::u16string(taskPath);
  if (registry.openKey(RegistryRoot::LocalMachine, treePath, registry_access::read, tree) != win_error::success)
    return 0;
  const std::u16string id = readStringValue(*tree, u"Id");
  if (id.empty()) return 0;

  std::unique_ptr<RegistryKey> task;
  const std::u16string taskKey = std::u16string(kTaskCache) + u"\\Tasks\\" + id;
  if (registry.openKey(RegistryRoot::LocalMachine, taskKey, registry_access::read, task) != win_error::success)
    return 0;
  std::uint32_t type = 0;
  const auto dynamic = readValue(*task, u"DynamicInfo", type);
  if (!dynamic) return 0;
  const auto info = formats::task::readDynamicInfo(formats::ByteView(dynamic->data(), dynamic->size()));
  return info ? info->lastRunTime : 0;
}

// UTC to local time by the zone's rules for that date, as the scheduler reports it.
FileTime toLocal(FileTime utc) {
  if (utc == 0) return 0;
  const auto utcCalendar = calendarOfFileTime(utc);
  SystemTime localCalendar;
  if (!utcCalendar || !current().time->utcToLocal(*utcCalendar, localCalendar)) return 0;
  const auto utcMillis = fileTimeOfCalendar(*utcCalendar);
  const auto localMillis = fileTimeOfCalendar(localCalendar);
  if (!utcMillis || !localMillis) return 0;  // before 1601 in local time: as "never ran"
  // Keep the sub-millisecond ticks the calendar drops.
  return utc + (*localMillis - *utcMillis);
}

void walkFolder(const fs::path& folder, const std::u16string& schedulerFolder,
                const std::function<void(const ScheduledTask&)>& onTask) {
  for (const auto& file : entriesOf(folder, false)) {
    const auto bytes = readSmallFile(file.path);
    if (!bytes) continue;
    const auto definition = formats::task::readTaskDefinition(formats::ByteView(bytes->data(), bytes->size()));
    if (!definition) continue;
    ScheduledTask task;
    task.name = file.name;
    task.path = schedulerFolder + u"\\" + file.name;
    task.lastRunTimeLocal = toLocal(cachedLastRun(task.path));
    for (const auto& action : definition->actions) task.actions.push_back({action.type, action.command, action.classId});
    onTask(task);
  }
  for (const auto& sub : entriesOf(folder, true)) walkFolder(sub.path, schedulerFolder + u"\\" + sub.name, onTask);
}

}  // namespace

ImageTaskScheduler::ImageTaskScheduler(std::shared_ptr<const ImageRoot> root) : root_(std::move(root)) {}

ImageTaskScheduler::ImageTaskScheduler(fs::path tasksFolder) : tasksFolder_(std::move(tasksFolder)) {}

void ImageTaskScheduler::walk(const std::function<void(const ScheduledTask&)>& onTask) {
  std::optional<fs::path> folder = tasksFolder_;
  if (!folder && root_) folder = root_->resolve(root_->windowsFolder() + u"\\System32\\Tasks");
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec)) return;
  walkFolder(*folder, u"", onTask);
}

}  // namespace korvane::platform::image
