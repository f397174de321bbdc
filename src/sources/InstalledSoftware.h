#pragma once
// Software installed: one record per product registered for uninstallation under a root's
// "Software\Microsoft\Windows\CurrentVersion\Uninstall" key, timed by the product key's last
// write.

#include <string>
#include <string_view>

#include "base/Types.h"
#include "platform/Registry.h"

namespace korvane {

struct InstalledProgramRecord {
  std::u16string displayName;  // "DisplayName", or the product key's name; at most 259 characters
  std::u16string iconPath;     // "DisplayIcon" after cleanIconPath; empty when missing
  FileTime lastWriteTime = 0;  // the product key's; 0 when it cannot be read
};

class InstalledProgramSink {
 public:
  virtual ~InstalledProgramSink() = default;
  virtual void onInstalledProgram(const InstalledProgramRecord& record) {}
};

inline constexpr std::u16string_view kUninstallKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Every product of one root (local machine or current user), in registry enumeration order.
// Nothing when the Uninstall key cannot be opened; a product key that cannot be opened is
// skipped; a value missing or longer than 260 characters reads as empty.
void collectInstalledPrograms(InstalledProgramSink& sink, platform::RegistryRoot root);

// "DisplayIcon" as a path: the text inside a leading pair of double quotes, then without an
// icon index (a last comma followed by text that holds neither a backslash nor a full stop).
std::u16string cleanIconPath(std::u16string_view icon);

}  // namespace korvane
