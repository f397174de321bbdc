#pragma once
// What SHGetPathFromIDListW answers for an item-ID list: the file-system path of the item the
// list names, or nothing for an item outside the file system (the computer itself, a server,
// the control panel, a library, a web address, ...).

#include <optional>
#include <string>

#include "formats/common/ByteView.h"
#include "formats/idlist/ShellFolders.h"

namespace korvane::formats::idlist {

// `list` is the serialised list (ending with its two zero bytes, or with the data). Folders
// whose place depends on the system or the user (the desktop, the profile, Documents, ...) are
// asked of `folders`; without an answer the list has no path. A damaged list has no path.
std::optional<std::u16string> pathFromIdList(ByteView list, const FolderLookup& folders = {});

}  // namespace korvane::formats::idlist
