#include "formats/idlist/PathFromIdList.h"

#include "formats/idlist/ItemIdList.h"
#include "formats/idlist/ShellItem.h"

namespace korvane::formats::idlist {
namespace {

// "Shared Documents" on Windows XP; on later systems the same class is the user's own folder.
constexpr const char* kUsersFilesClass = "{59031A47-3F72-44A7-89C5-5595FE6B30EE}";
constexpr int kCsidlCommonDocuments = 0x2E;

// "\\SERVER\share..." names a share (a file-system folder); "\\SERVER" and domain names do not.
bool isShare(const std::u16string& location) {
  if (location.size() < 5 || location[0] != u'\\' || location[1] != u'\\') return false;
  const auto slash = location.find(u'\\', 2);
  return slash != std::u16string::npos && slash > 2 && slash + 1 < location.size();
}

void append(std::u16string& path, const std::u16string& name) {
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += name;
}

}  // namespace

std::optional<std::u16string> PathWalk::lookup(const ShellFolder& folder) const {
  if (folder.role != FolderRole::FileSystem && folder.role != FolderRole::Extension) return std::nullopt;
  if (!*folders_) return std::nullopt;
  auto path = (*folders_)(folder);
  if (!path || path->empty()) return std::nullopt;
  return path;
}

PathWalk PathWalk::below(ByteView item) const {
  PathWalk next = *this;
  next.step(item);
  return next;
}

void PathWalk::step(ByteView bytes) {
  if (place_ == Place::Nowhere) return;
  const ShellItem item = readShellItem(bytes);
  // Moves to a file-system folder found by lookup, or nowhere without an answer.
  const auto enterFolder = [this](const std::optional<std::u16string>& found) {
    if (!found) {
      place_ = Place::Nowhere;
      return;
    }
    path_ = *found;
    place_ = Place::Folder;
  };

  switch (item.kind) {
    case ItemKind::RootFolder: {
      if (place_ != Place::Desktop) {
        place_ = Place::Nowhere;
        return;
      }
      const ShellFolder folder = shellFolder(*item.folder);
      if (folder.role == FolderRole::Computer) {
        place_ = Place::Computer;
      } else if (folder.role == FolderRole::Network) {
        place_ = Place::Network;
      } else if (folder.role == FolderRole::FileSystem) {
        enterFolder(lookup(folder));
      } else if (auto found = lookup(folder)) {
        enterFolder(found);  // an extension's folder with a known target (a cloud drive)
      } else {
        place_ = Place::Virtual;  // libraries, search results, the control panel, ...
      }
      return;
    }
    case ItemKind::Volume:
      if (place_ != Place::Computer && place_ != Place::Desktop) {
        place_ = Place::Nowhere;
        return;
      }
      path_ = item.volume;
      place_ = Place::Folder;
      return;
    case ItemKind::VolumeFolder: {
      if (place_ != Place::Computer) {
        place_ = Place::Nowhere;
        return;
      }
      ShellFolder folder = shellFolder(*item.folder);
      if (*item.folder == *Guid::parse(kUsersFilesClass)) folder.csidl = kCsidlCommonDocuments;
      if (folder.role != FolderRole::FileSystem) {
        place_ = Place::Virtual;  // a phone or camera (MTP), a folder of no drive
        return;
      }
      enterFolder(lookup(folder));
      return;
    }
    case ItemKind::PropertyView: {
      // A known folder shown inside its parent's view (Downloads inside the user's folder), or
      // a view of no folder on disk (a library).
      const ShellFolder folder = shellFolder(*item.folder);
      if (folder.role != FolderRole::FileSystem) {
        place_ = Place::Virtual;
        return;
      }
      if (place_ == Place::Computer || place_ == Place::Network) {
        place_ = Place::Nowhere;
        return;
      }
      enterFolder(lookup(folder));
      return;
    }
    case ItemKind::StoredPath:
      path_ = item.storedPath;
      place_ = Place::Folder;
      return;
    case ItemKind::FileEntry:
      if (item.name().empty()) {
        place_ = Place::Nowhere;
        return;
      }
      if (place_ == Place::Desktop) enterFolder(lookup(desktopFolder()));
      if (place_ != Place::Folder && place_ != Place::Archive) {
        place_ = Place::Nowhere;
        return;
      }
      append(path_, item.name());
      return;
    case ItemKind::ArchiveEntry:
      if (place_ != Place::Folder && place_ != Place::Archive) {
        place_ = Place::Nowhere;
        return;
      }
      append(path_, item.archiveName);
      place_ = Place::Archive;
      return;
    case ItemKind::Network:
      if (place_ != Place::Network && place_ != Place::Desktop) {
        place_ = Place::Nowhere;
        return;
      }
      if (isShare(item.location)) {
        path_ = item.location;
        place_ = Place::Folder;
      } else {
        place_ = Place::Network;
      }
      return;
    case ItemKind::Unknown:
      // Below the network or a virtual folder an item of its own kind (a server's property
      // item, a library's folder, a control panel category) may lie between the root and an
      // item naming a path.
      if (place_ != Place::Network && place_ != Place::Virtual) place_ = Place::Nowhere;
      return;
  }
}

std::optional<std::u16string> PathWalk::path() const {
  switch (place_) {
    case Place::Desktop: return lookup(desktopFolder());
    case Place::Folder: return path_;
    case Place::Archive:
      if (archives_ == ArchiveContents::Joined) return path_;
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<std::u16string> pathFromIdList(ByteView list, const FolderLookup& folders) {
  const ItemSplit split = splitItems(list);
  if (!split.complete) return std::nullopt;
  PathWalk walk(folders);
  for (const ByteView item : split.items) walk = walk.below(item);
  return walk.path();
}

}  // namespace korvane::formats::idlist
