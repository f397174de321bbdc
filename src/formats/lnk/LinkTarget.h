#pragma once
// What IShellLinkW::GetPath answers after the shortcut is loaded: the target's file-system path.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/idlist/ShellFolders.h"
#include "formats/lnk/ShellLink.h"

namespace korvane::formats::lnk {

// What the caller knows of the system the shortcut belongs to.
struct TargetContext {
  // The paths of the shell's folders (the desktop, Documents, ...), for item-ID lists.
  idlist::FolderLookup folders;
  // ExpandEnvironmentStringsW on that system; without it the environment path is not used.
  std::function<std::u16string(std::u16string_view)> expandEnvironment;
};

enum class TargetSource { LinkInfo, IdList, Environment };

struct LinkTarget {
  std::u16string path;
  TargetSource source = TargetSource::LinkInfo;
};

// The target's path from the link information (unless the link says to ignore it), else from
// the item-ID list, else the environment path expanded; nothing when none of them names a
// file-system location.
std::optional<LinkTarget> resolveTarget(const ShellLink& link, const TargetContext& context = {});

}  // namespace korvane::formats::lnk
