/*
 * Picks the shortcut's target path from up to three sources in a fixed order and returns the first
 * one that gives a usable path. The order is the link information's path, then the item-ID list
 * resolved against the caller's shell folders, then the environment path expanded by the caller's
 * function. The result also records which source supplied the path.
 */
#include "formats/lnk/LinkTarget.h"

#include "formats/idlist/PathFromIdList.h"

namespace korvane::formats::lnk {
namespace {

// "C:\..." or "\\server\share...".
bool isRooted(const std::u16string& path) {
  // Drive form: a colon second and a backslash third, as in "C:\"; the first character is not
  // checked.
  if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') return true;
  return path.size() >= 3 && path[0] == u'\\' && path[1] == u'\\';
}

}  // namespace

std::optional<LinkTarget> resolveTarget(const ShellLink& link, const TargetContext& context) {
  // With forceNoLinkInfo set, parsed link information is ignored. An empty targetPath also falls
  // through to the ID list.
  if (link.info && !(link.header.flags & link_flags::forceNoLinkInfo)) {
    std::u16string path = link.info->targetPath();
    if (!path.empty()) return LinkTarget{std::move(path), TargetSource::LinkInfo};
  }
  if (link.hasIdList) {
    auto path = idlist::pathFromIdList(ByteView(link.idList.data(), link.idList.size()), context.folders);
    if (path && !path->empty()) return LinkTarget{std::move(*path), TargetSource::IdList};
  }
  if (!link.environmentPath.empty() && context.expandEnvironment) {
    std::u16string path = context.expandEnvironment(link.environmentPath);
    // A variable the system does not know stays as "%NAME%", which leaves no rooted path.
    if (isRooted(path)) return LinkTarget{std::move(path), TargetSource::Environment};
  }
  return std::nullopt;
}

}  // namespace korvane::formats::lnk
