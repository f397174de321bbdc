/*
 * Lists the products under a root's Uninstall key as InstalledProgramRecords for a sink, each with
 * a name, a last-write time and an icon path cleaned by cleanIconPath.
 */
#include "sources/InstalledSoftware.h"

#include "base/StringOps.h"
#include "sources/RegistryLayer.h"

namespace korvane {

std::u16string cleanIconPath(std::u16string_view icon) {
  std::u16string path(icon);
  if (!path.empty() && path[0] == u'"') {
    const auto close = path.find(u'"', 1);
    // Example: "C:\App\a.exe",0 keeps C:\App\a.exe, and everything after the closing quote is
    // dropped. With no closing quote, all text after the opening quote is kept.
    path = path.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
  }
  const auto comma = path.rfind(u',');
  if (comma != std::u16string::npos) {
    const std::u16string_view tail = std::u16string_view(path).substr(comma);
    // Example: C:\App\a.exe,2 loses ",2", but C:\a,b\x.ico keeps its comma because the tail holds
    // a backslash.
    if (tail.find_first_of(u"\\.") == std::u16string_view::npos) path.resize(comma);
  }
  return path;
}

void collectInstalledPrograms(InstalledProgramSink& sink, platform::RegistryRoot root) {
  RegistryKeyPtr uninstall;
  if (regOpenKey(root, kUninstallKey, platform::registry_access::read, uninstall) != win_error::success) return;
  std::u16string name;
  for (std::uint32_t index = 0; regEnumSubkey(*uninstall, index, name, 1023) == win_error::success; ++index) {
    RegistryKeyPtr product;
    if (regOpenKey(*uninstall, name, platform::registry_access::read, product) != win_error::success) continue;
    InstalledProgramRecord record;
    regReadString(*product, u"DisplayName", record.displayName, 260);
    std::u16string icon;
    regReadString(*product, u"DisplayIcon", icon, 260);
    // The key's name stands in only after DisplayName was read and found empty.
    if (record.displayName.empty()) copyBounded(record.displayName, kPathCapacity, name);
    record.lastWriteTime = regKeyLastWriteTime(*product);
    record.iconPath = cleanIconPath(icon);
    sink.onInstalledProgram(record);
  }
}

}  // namespace korvane
