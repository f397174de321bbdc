#pragma once
// What SHGetPathFromIDListW answers for an item-ID list: the file-system path of the item the
// list names, or nothing for an item outside the file system (the computer itself, a server,
// the control panel, a library, a web address, ...). The walk goes item by item, so a tree of
// items (the ShellBags) can carry one walk per node: a node's path is its parent's walk joined
// with the node's item, as the shell joins them.

#include <optional>
#include <string>

#include "formats/common/ByteView.h"
#include "formats/idlist/ShellFolders.h"

namespace korvane::formats::idlist {

// Whether folders inside archives opened as folders (0x52 items) have a path. The shell gives
// none (they are not in the file system); Explorer's views of them do: the archive's path
// joined with the entries' names.
enum class ArchiveContents { NoPath, Joined };

class PathWalk {
 public:
  // `folders` must outlive the walk and every copy of it.
  explicit PathWalk(const FolderLookup& folders, ArchiveContents archives = ArchiveContents::NoPath)
      : folders_(&folders), archives_(archives) {}

  // The walk with one more item (its bytes with the size field).
  PathWalk below(ByteView item) const;
  // The path of the items walked so far; nothing when they name no path (a virtual place, an
  // item that cannot stand where it is, an unreadable item). No item at all is the desktop.
  std::optional<std::u16string> path() const;

 private:
  // Where the walk stands after the items so far.
  enum class Place {
    Desktop,    // no item yet: the desktop folder
    Computer,   // the computer: volumes and its folders below
    Network,    // the network, a domain or a server: shares below
    Folder,     // a file-system folder or file: `path_`
    Archive,    // inside an archive: `path_` is the archive's path and the entries' names
    Virtual,    // outside the file system; only an item that stores its own path leads back in
    Nowhere,    // the items name no place the walk knows: nothing below has a path
  };
  std::optional<std::u16string> lookup(const ShellFolder& folder) const;
  void step(ByteView item);

  const FolderLookup* folders_;
  ArchiveContents archives_;
  Place place_ = Place::Desktop;
  std::u16string path_;
};

// `list` is the serialised list (ending with its two zero bytes, or with the data). Folders
// whose place depends on the system or the user (the desktop, the profile, Documents, ...) are
// asked of `folders`; without an answer the list has no path. A damaged list has no path.
std::optional<std::u16string> pathFromIdList(ByteView list, const FolderLookup& folders = {});

}  // namespace korvane::formats::idlist
