#pragma once
// System folders, the program's own location, the system's version, environment expansion.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvane::platform {

struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = 2;  // VER_PLATFORM_WIN32_NT
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // GetWindowsDirectoryW, such as "C:\Windows".
  virtual std::u16string windowsFolder() = 0;
  // GetSystemDirectoryW as this process sees it, such as "C:\Windows\system32".
  virtual std::u16string systemFolder() = 0;
  // IsWow64Process on the current process: a 32-bit process on a 64-bit system.
  virtual bool isWow64Process() = 0;
  // GetModuleFileNameW of the program itself.
  virtual std::u16string programPath() = 0;
  // GetTempPathW, with its trailing backslash.
  virtual std::u16string tempFolder() = 0;
  // The running (or imaged) system's version.
  virtual OsVersion osVersion() = 0;
  // ExpandEnvironmentStringsW: %NAME% replaced where the variable is known, left as is otherwise.
  virtual std::u16string expandEnvironmentStrings(std::u16string_view text) = 0;
  // MultiByteToWideChar(CP_ACP): 8-bit text of the system being read. Offline that is
  // Windows-1252, the default here.
  virtual std::u16string ansiToWide(std::span<const std::uint8_t> bytes);
};

}  // namespace korvane::platform
