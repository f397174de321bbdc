/*
 * Builds the Platform for the running Windows system with one new instance of each Win32 service.
 * The services are held by shared pointers, so every copy of the returned Platform uses the same
 * objects.
 */
#include "platform/win32/Win32Platform.h"

#include "platform/win32/Win32Decompressor.h"
#include "platform/win32/Win32EventLogs.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32VersionResources.h"

namespace korvane::platform::win32 {

// Each call makes a fresh set of services; no service object is shared between two Platforms built
// here.
Platform makeWin32Platform() {
  Platform platform;
  platform.files = std::make_shared<Win32FileSystem>();
  platform.volumes = std::make_shared<Win32Volumes>();
  platform.system = std::make_shared<Win32SystemInfo>();
  platform.time = std::make_shared<Win32TimeService>();
  platform.clock = std::make_shared<Win32Clock>();
  platform.registry = std::make_shared<Win32Registry>();
  platform.classicEventLog = std::make_shared<Win32ClassicEventLog>();
  platform.xmlEventLog = std::make_shared<Win32XmlEventLog>();
  platform.taskScheduler = std::make_shared<Win32TaskScheduler>();
  platform.shell = std::make_shared<Win32Shell>();
  platform.versionResources = std::make_shared<Win32VersionResources>();
  platform.decompressor = std::make_shared<Win32Decompressor>();
  return platform;
}

}  // namespace korvane::platform::win32
