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
  Extension,    // an identifier the shell does not ship: an installed extension's folder (a
                // cloud drive's root), whose target the caller may know from its registration
};

struct ShellFolder {
  Guid id;
  FolderRole role = FolderRole::Virtual;
  // The special-folder number (CSIDL) of a file-system folder; -1 when it has none.
  int csidl = -1;
  // For a file-system folder without a number: the known folder (FOLDERID) whose path it is,
  // in its registry spelling ("{374DE290-...}" for Downloads, also for This PC's Downloads).
  std::u16string knownFolder;
  const char* name = "";  // for diagnostics
};

inline constexpr int kCsidlDesktopDirectory = 0x10;

// The folder an identifier names. Identifiers the table does not know are extension folders.
ShellFolder shellFolder(const Guid& id);
// The desktop folder itself (the empty list, and the parent of top-level file items).
ShellFolder desktopFolder();

// Answers the file-system path of a folder (the desktop, the profile, Documents, ...), or
// nothing when it is not known. Supplied by the caller, which knows the system and the user.
using FolderLookup = std::function<std::optional<std::u16string>(const ShellFolder&)>;

}  // namespace korvane::formats::idlist
