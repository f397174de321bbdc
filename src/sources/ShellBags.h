#pragma once
// Folders viewed in Explorer: the ShellBags tree of the current user, each node's folder path
// built from the shell items along the way with the item-ID reader, as the shell builds it.

#include <cstdint>
#include <string>

#include "base/Types.h"
#include "platform/SystemInfo.h"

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

// The version of the system whose registry is read. Shell items carry their own layout, so the
// walk does not need it; the special-folder lookup of Windows 9x does.
using SystemVersion = platform::OsVersion;
SystemVersion systemVersion();

// A special folder's path (CSIDL number); false when there is none.
bool specialFolderPath(int csidl, std::u16string& path);

// The three roots in order: ShellNoRoam, Shell, and the classes' Local Settings Shell.
void collectShellBags(ShellBagSink& sink);

}  // namespace korvane
