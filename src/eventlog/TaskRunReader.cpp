/*
 * Walks the task scheduler and reports each task's name, path, last local run time, program and
 * COM handler server. Exec actions give the program path directly. Handler actions give only a
 * class id, which handlerServer resolves through the registry's class entry to its in-process
 * server.
 */
#include "eventlog/TaskRunReader.h"

#include "base/StringOps.h"
#include "platform/Platform.h"

namespace korvane {
namespace {

// The in-process server of a COM class, expanded; empty when the class is not registered.
std::u16string handlerServer(std::u16string_view classId) {
  // Caps the id at 128 so the key path stays bounded; the 64-bit view asked for below lets a
  // 32-bit process read the 64-bit class entries too.
  const std::u16string id = bounded(classId, 128);
  std::unique_ptr<platform::RegistryKey> key;
  auto& registry = *platform::current().registry;
  if (registry.openKey(platform::RegistryRoot::ClassesRoot, u"CLSID\\" + id,
                       platform::registry_access::read | platform::registry_access::wow64_64Key, key) != 0)
    return {};
  std::unique_ptr<platform::RegistryKey> server;
  if (key->openSubkey(u"InprocServer32", platform::registry_access::read, server) != 0) return {};
  // The default value, read as a string of at most 260 characters.
  std::uint32_t size = 261 * 2;
  std::u16string value(261, u'\0');
  std::uint32_t type = 0;
  if (server->queryValue(u"", &type, reinterpret_cast<std::uint8_t*>(value.data()), size) != 0) return {};
  // size comes back in bytes: a 40-character value with its terminator gives 82, so 41 units are
  // kept and the NUL cut below leaves 40.
  value.resize(std::min<std::size_t>(size / 2, 260));
  const auto nul = value.find(u'\0');
  if (nul != std::u16string::npos) value.resize(nul);
  if (value.empty()) return {};
  return bounded(platform::current().system->expandEnvironmentStrings(value), kPathCapacity);
}

}  // namespace

void TaskRunReader::readTaskRuns() {
  platform::current().taskScheduler->walk([this](const platform::ScheduledTask& task) {
    TaskRunRecord record;
    record.name = bounded(task.name, 255);
    record.taskPath = bounded(task.path, 511);
    record.lastRunTimeLocal = task.lastRunTimeLocal;
    // With several actions, a later one of the same kind overwrites an earlier one; a handler
    // whose server is empty keeps what an earlier handler gave.
    for (const auto& action : task.actions) {
      if (action.type == platform::task_action_type::exec && !action.path.empty()) {
        record.programPath = bounded(platform::current().system->expandEnvironmentStrings(action.path), kPathCapacity);
      } else if (action.type == platform::task_action_type::comHandler && !action.classId.empty()) {
        const auto server = handlerServer(action.classId);
        if (!server.empty()) record.handlerServerPath = server;
      }
    }
    onTaskRun(record);
  });
}

}  // namespace korvane
