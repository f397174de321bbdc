#include "formats/idlist/PathFromIdList.h"

#include "formats/idlist/ItemIdList.h"
#include "formats/idlist/ShellItem.h"

namespace korvane::formats::idlist {
namespace {

// Where the walk down the list stands after each item.
enum class Place {
  Desktop,    // no item yet: the desktop folder
  Computer,   // the computer: volumes and its folders below
  Network,    // the network, a domain or a server: shares below
  Folder,     // a file-system folder or file: `path`
  Virtual,    // outside the file system; only an item that stores its own path leads back in
};

// "Shared Documents" on Windows XP; on later systems the same class is the user's own folder.
constexpr const char* kUsersFilesClass = "{59031A47-3F72-44A7-89C5-5595FE6B30EE}";
constexpr int kCsidlCommonDocuments = 0x2E;

// "\\SERVER\share..." names a share (a file-system folder); "\\SERVER" and domain names do not.
bool isShare(const std::u16string& location) {
  if (location.size() < 5 || location[0] != u'\\' || location[1] != u'\\') return false;
  const auto slash = location.find(u'\\', 2);
  return slash != std::u16string::npos && slash > 2 && slash + 1 < location.size();
}

std::optional<std::u16string> lookup(const FolderLookup& folders, const ShellFolder& folder) {
  if (folder.role != FolderRole::FileSystem || !folders) return std::nullopt;
  auto path = folders(folder);
  if (!path || path->empty()) return std::nullopt;
  return path;
}

void append(std::u16string& path, const std::u16string& name) {
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += name;
}

}  // namespace

std::optional<std::u16string> pathFromIdList(ByteView list, const FolderLookup& folders) {
  const ItemSplit split = splitItems(list);
  if (!split.complete) return std::nullopt;

  Place place = Place::Desktop;
  std::u16string path;
  for (const ByteView bytes : split.items) {
    const ShellItem item = readShellItem(bytes);
    switch (item.kind) {
      case ItemKind::RootFolder: {
        if (place != Place::Desktop) return std::nullopt;
        const ShellFolder folder = shellFolder(*item.folder);
        if (folder.role == FolderRole::Computer) {
          place = Place::Computer;
        } else if (folder.role == FolderRole::Network) {
          place = Place::Network;
        } else if (folder.role == FolderRole::Virtual) {
          place = Place::Virtual;  // libraries, search results, the control panel, ...
        } else {
          auto found = lookup(folders, folder);
          if (!found) return std::nullopt;
          path = *found;
          place = Place::Folder;
        }
        break;
      }
      case ItemKind::Volume:
        if (place != Place::Computer && place != Place::Desktop) return std::nullopt;
        path = item.volume;
        place = Place::Folder;
        break;
      case ItemKind::VolumeFolder: {
        if (place != Place::Computer) return std::nullopt;
        ShellFolder folder = shellFolder(*item.folder);
        if (*item.folder == *Guid::parse(kUsersFilesClass)) folder.csidl = kCsidlCommonDocuments;
        auto found = lookup(folders, folder);
        if (!found) return std::nullopt;
        path = *found;
        place = Place::Folder;
        break;
      }
      case ItemKind::PropertyView: {
        // A known folder shown inside its parent's view (Downloads inside the user's folder), or
        // a view of no folder on disk (a library).
        const ShellFolder folder = shellFolder(*item.folder);
        if (folder.role == FolderRole::Virtual) {
          place = Place::Virtual;
          break;
        }
        if (place == Place::Computer || place == Place::Network) return std::nullopt;
        auto found = lookup(folders, folder);
        if (!found) return std::nullopt;
        path = *found;
        place = Place::Folder;
        break;
      }
      case ItemKind::StoredPath:
        path = item.storedPath;
        place = Place::Folder;
        break;
      case ItemKind::FileEntry: {
        if (item.name().empty()) return std::nullopt;
        if (place == Place::Desktop) {
          auto desktop = lookup(folders, desktopFolder());
          if (!desktop) return std::nullopt;
          path = *desktop;
          place = Place::Folder;
        }
        if (place != Place::Folder) return std::nullopt;
        append(path, item.name());
        break;
      }
      case ItemKind::Network:
        if (place != Place::Network && place != Place::Desktop) return std::nullopt;
        if (isShare(item.location)) {
          path = item.location;
          place = Place::Folder;
        } else {
          place = Place::Network;
        }
        break;
      case ItemKind::Unknown:
        // Below the network or a virtual folder an item of its own kind (a server's property
        // item, a library's folder) may lie between the root and an item naming a path.
        if (place != Place::Network && place != Place::Virtual) return std::nullopt;
        break;
    }
  }

  if (place == Place::Desktop) return lookup(folders, desktopFolder());
  if (place != Place::Folder) return std::nullopt;
  return path;
}

}  // namespace korvane::formats::idlist
