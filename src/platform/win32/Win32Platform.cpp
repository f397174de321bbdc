#include "platform/win32/Win32Platform.h"

#include "platform/win32/Win32Files.h"

namespace korvane::platform::win32 {

Platform makeWin32Platform() {
  Platform platform;
  platform.files = std::make_shared<Win32FileSystem>();
  platform.volumes = std::make_shared<Win32Volumes>();
  platform.system = std::make_shared<Win32SystemInfo>();
  platform.time = std::make_shared<Win32TimeService>();
  platform.clock = std::make_shared<Win32Clock>();
  return platform;
}

}  // namespace korvane::platform::win32
