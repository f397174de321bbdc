#pragma once
// The shell folders an item-ID list can name by identifier: root items of the desktop, folder
// items below the computer, and known folders inside property-view items. Each is either a
// container of other items (the computer, the network) or a file-system folder whose place
// depends on the system and the user (asked of the caller), or it lies outside the file system.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "formats/idlist/Guid.h"

namespace korvane::formats::idlist {

enum class FolderRole {
  Computer,     // "My Computer" / "This PC": holds the volumes
  Network,      // "My Network Places" / "Network": holds servers and shares
  FileSystem,   // a folder on disk whose path the caller knows (the desktop, Documents, ...)
  Virtual,      // not in the file system (control panel, recycle bin, libraries, ...)
};

struct ShellFolder {
  Guid id;
  FolderRole role = FolderRole::Virtual;
  // The special-folder number (CSIDL) of a file-system folder; -1 when it has none.
  int csidl = -1;
  const char* name = "";  // for diagnostics
};

inline constexpr int kCsidlDesktopDirectory = 0x10;

// The folder an identifier names. Identifiers the table does not know are virtual.
ShellFolder shellFolder(const Guid& id);
// The desktop folder itself (the empty list, and the parent of top-level file items).
ShellFolder desktopFolder();

// Answers the file-system path of a folder (the desktop, the profile, Documents, ...), or
// nothing when it is not known. Supplied by the caller, which knows the system and the user.
using FolderLookup = std::function<std::optional<std::u16string>(const ShellFolder&)>;

}  // namespace korvane::formats::idlist
