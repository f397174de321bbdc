#pragma once
// The shell folders the item-ID reader asks for (the desktop, the profile, Downloads, a cloud
// drive's root), answered by the platform's shell: by special-folder number when the folder has
// one, else by its identifier.

#include "formats/idlist/ShellFolders.h"
#include "platform/Shell.h"

namespace korvane::platform {

inline formats::idlist::FolderLookup shellFolderLookup(Shell& shell) {
  return [&shell](const formats::idlist::ShellFolder& folder) -> std::optional<std::u16string> {
    std::u16string path;
    bool found = false;
    if (folder.csidl >= 0) {
      found = shell.specialFolderPath(folder.csidl, path);
    } else if (!folder.knownFolder.empty()) {
      found = shell.shellFolderPath(folder.knownFolder, path);
    } else if (folder.role == formats::idlist::FolderRole::Extension) {
      found = shell.shellFolderPath(folder.id.text16(), path);
    }
    if (!found || path.empty()) return std::nullopt;
    return path;
  };
}

}  // namespace korvane::platform
