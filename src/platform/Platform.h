#pragma once
// The platform seam: every call the sources, the list and the shell make to the system goes
// through one of these services. The Windows build installs the live system's; offline mode
// (/source) installs an image's; tests install fakes.

#include <memory>

#include "platform/ClassicEventLog.h"
#include "platform/Decompressor.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/TaskScheduler.h"
#include "platform/TimeService.h"
#include "platform/VersionResources.h"
#include "platform/Volumes.h"
#include "platform/XmlEventLog.h"

namespace korvane::platform {

struct Platform {
  std::shared_ptr<FileSystem> files;
  std::shared_ptr<Volumes> volumes;
  std::shared_ptr<Registry> registry;
  std::shared_ptr<ClassicEventLog> classicEventLog;
  std::shared_ptr<XmlEventLog> xmlEventLog;
  std::shared_ptr<TaskScheduler> taskScheduler;
  std::shared_ptr<Shell> shell;
  std::shared_ptr<VersionResources> versionResources;
  std::shared_ptr<Decompressor> decompressor;
  std::shared_ptr<SystemInfo> system;
  std::shared_ptr<TimeService> time;
  std::shared_ptr<Clock> clock;
};

// The platform in use. Before anything is installed every service is a null object that finds
// nothing (an empty registry, no files, UTC, the clock at 0).
Platform& current();
// Makes `platform` current; services left null are filled with the null objects.
void install(Platform platform);

// Installs a platform for a scope (tests) and puts the previous one back.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform previous_;
};

}  // namespace korvane::platform
