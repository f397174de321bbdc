#pragma once
// Folders viewed in Explorer: the ShellBags tree of the current user, its folder paths rebuilt
// from the shell items along the way.

#include <cstdint>
#include <span>
#include <string>

#include "platform/SystemInfo.h"
#include "platform/Types.h"

namespace korvane {

struct ShellBagRecord {
  std::u16string folderPath;  // at most 259 characters
  FileTime nodeTime = 0;      // the node key's last-write time
  std::uint32_t viewMode = 0; // "Mode"; 0 when no view was stored
};

class ShellBagSink {
 public:
  virtual ~ShellBagSink() = default;
  virtual void onShellBag(const ShellBagRecord& record) {}
};

// The version of the system whose registry is read (it decides where a folder item's long
// name lies).
using SystemVersion = platform::OsVersion;
SystemVersion systemVersion();

// A special folder's path (CSIDL number); false when there is none.
bool specialFolderPath(int csidl, std::u16string& path);

// The three roots in order: ShellNoRoam, Shell, and the classes' Local Settings Shell.
void collectShellBags(ShellBagSink& sink);

// The item path one shell item gives below the path `parent` (empty when it gives none).
std::u16string shellItemPath(std::span<const std::uint8_t> item, const std::u16string& parent,
                             const SystemVersion& version);

}  // namespace korvane
