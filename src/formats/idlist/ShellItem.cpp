#include "formats/idlist/ShellItem.h"

#include <vector>

#include "base/Text.h"
#include "formats/idlist/ExtensionBlock.h"
#include "formats/idlist/PropertyStore.h"

namespace korvane::formats::idlist {
namespace {

constexpr std::uint8_t kClassRootFolder = 0x1F;
constexpr std::uint8_t kClassVolumeFolder = 0x2E;
constexpr std::uint8_t kClassArchiveEntry = 0x52;
constexpr std::uint8_t kClassDelegate = 0x74;
constexpr std::uint32_t kPropertyViewSignature = 0x23FEBBEE;
// A root item that wraps a drive (removable and mapped drives in the navigation pane): the
// drive's text at 13.
constexpr std::uint32_t kWrappedVolumeSignature = 0xF5A6B710;
// Items of libraries, search results and other namespaces (\\wsl$): a property store
// describing the real item.
constexpr std::uint32_t kStoredItemSignature = 0x10141981;
// The properties that may hold such an item's path (format identifier and id), in the order
// they are tried.
struct PathProperty {
  const char* format;
  std::uint32_t id;
};
constexpr PathProperty kStoredPathProperties[] = {
    {"{1E3EE840-BC2B-476C-8237-2ACD1A839B22}", 8},   // the item's file-system path
    {"{28636AA6-953D-11D2-B5D6-00C04FD918D0}", 30},  // System.ParsingPath
    {"{E3E0584C-B788-4A5A-BB20-7F5A44C9ACDD}", 7},   // System.ItemPathDisplay
};
// The class of the shell's delegate folders; an item naming it carries the real class after it.
constexpr const char* kDelegateFolderClass = "{5E591A74-DF96-48D3-8D67-1733BCEE28BA}";

// NUL-terminated 8-bit text in the ANSI code page, bounded by the view.
std::u16string ansiz(ByteView view, std::size_t offset, std::size_t* end = nullptr) {
  std::size_t stop = offset;
  while (stop < view.size() && view.data()[stop] != 0) ++stop;
  if (end) *end = stop < view.size() ? stop + 1 : stop;
  if (offset >= view.size()) return {};
  return fromWindows1252(view.bytes().subspan(offset, stop - offset));
}

// "C:\..." or "\\server\share...".
bool isRooted(const std::u16string& path) {
  if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') return true;
  return path.size() >= 5 && path[0] == u'\\' && path[1] == u'\\';
}

// The drive of a volume item: "C:" or "C:\" at `offset`, given back as "C:\".
std::u16string volumeText(ByteView item, std::size_t offset) {
  const std::u16string text = ansiz(item, offset);
  const bool letter = text.size() >= 2 && ((text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z'));
  if (!letter || text[1] != u':') return {};
  if (text.size() == 2) return text + u"\\";
  if (text.size() == 3 && text[2] == u'\\') return text;
  return {};
}

// The entry's name in an archive item (0x52): from 46 on, counted UTF-16 texts (a 32-bit count
// of characters with the NUL, then the characters): the name, the display name, the path in the
// archive. The display name wins when there is one.
std::u16string archiveEntryName(ByteView item) {
  std::size_t at = 46;
  std::u16string texts[2];
  for (auto& text : texts) {
    const auto count = item.u32(at);
    if (!count || *count == 0) return {};
    const auto chars = item.utf16(at + 4, *count);
    if (!chars) return {};
    text = chars->substr(0, chars->find(u'\0'));
    at += 4 + std::size_t{*count} * 2;
  }
  return texts[1].empty() ? texts[0] : texts[1];
}

std::optional<std::u16string> storedPath(ByteView item) {
  for (const auto& property : kStoredPathProperties) {
    auto path = findStringProperty(item, *Guid::parse(property.format), property.id);
    if (path && isRooted(*path)) return path;
  }
  return std::nullopt;
}

void readFileEntry(ByteView item, std::size_t base, std::uint8_t classType, ShellItem& out) {
  // base+0 file size, base+4 FAT date and time, base+8 attributes, base+10 primary name.
  out.kind = ItemKind::FileEntry;
  out.attributes = item.u16(base + 8).value_or(0);
  std::size_t nameEnd = base + 10;
  if (classType & 0x04) {
    out.shortName = item.utf16z(base + 10);
    nameEnd = base + 10 + 2 * (out.shortName.size() + 1);
  } else {
    out.shortName = ansiz(item, base + 10, &nameEnd);
  }
  out.longName = fileEntryLongName(item, nameEnd).value_or(u"");
}

}  // namespace

const char* itemKindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::RootFolder: return "root_folder";
    case ItemKind::Volume: return "volume";
    case ItemKind::VolumeFolder: return "volume_folder";
    case ItemKind::FileEntry: return "file_entry";
    case ItemKind::Network: return "network";
    case ItemKind::PropertyView: return "property_view";
    case ItemKind::StoredPath: return "stored_path";
    case ItemKind::ArchiveEntry: return "archive_entry";
    case ItemKind::Unknown: break;
  }
  return "other";
}

ShellItem readShellItem(ByteView item) {
  ShellItem out;
  const auto classType = item.u8(2);
  if (!classType) return out;
  out.classType = *classType;
  const std::uint8_t type = *classType;

  if (type == kClassRootFolder && item.u32(6) == kWrappedVolumeSignature) {
    out.volume = volumeText(item, 13);
    if (!out.volume.empty()) out.kind = ItemKind::Volume;
  } else if (type == kClassRootFolder) {
    if ((out.folder = Guid::read(item, 4))) out.kind = ItemKind::RootFolder;
  } else if (type == kClassVolumeFolder) {
    out.folder = Guid::read(item, 4);
    // Delegate form: the delegate class at 20, the folder's own class at 36.
    const auto delegate = Guid::read(item, 20);
    if (delegate && *delegate == *Guid::parse(kDelegateFolderClass)) out.folder = Guid::read(item, 36);
    if (out.folder) out.kind = ItemKind::VolumeFolder;
  } else if ((type & 0xF0) == 0x20) {
    out.volume = volumeText(item, 3);
    if (!out.volume.empty()) out.kind = ItemKind::Volume;
  } else if ((type & 0x70) == 0x30) {
    // Some writers set the high bit (0xB1).
    readFileEntry(item, 4, type, out);
  } else if ((type & 0x70) == 0x40) {
    // 3 flags, 4 unknown, 5 the location.
    out.location = ansiz(item, 5);
    if (!out.location.empty()) out.kind = ItemKind::Network;
  } else if (type == kClassDelegate && item.matches(6, "CFSF")) {
    // A file-system item wrapped by a delegate folder: its own class type at 12, then the
    // file entry's fields from 14 on.
    const std::uint8_t inner = item.u8(12).value_or(0);
    if ((inner & 0xF0) == 0x30) {
      readFileEntry(item, 14, inner, out);
      out.classType = type;
    }
  } else if ((type == 0x00 || type == kClassDelegate) && item.u32(6) == kPropertyViewSignature) {
    // 4 data size, 6 signature, 10 reserved, 12 identifier size, 14 the known folder.
    if (item.u16(12) == 16 && (out.folder = Guid::read(item, 14))) out.kind = ItemKind::PropertyView;
  } else if ((type == 0x00 || type == 0x01) && item.u32(6) == kStoredItemSignature) {
    if (auto path = storedPath(item)) {
      out.storedPath = std::move(*path);
      out.kind = ItemKind::StoredPath;
    }
  } else if (type == kClassArchiveEntry) {
    out.archiveName = archiveEntryName(item);
    if (!out.archiveName.empty()) out.kind = ItemKind::ArchiveEntry;
  }
  return out;
}

std::u16string itemDisplayName(ByteView item) {
  const ShellItem shell = readShellItem(item);
  switch (shell.kind) {
    case ItemKind::FileEntry: return shell.name();
    case ItemKind::Volume: return shell.volume;
    case ItemKind::Network: return shell.location;
    case ItemKind::ArchiveEntry: return shell.archiveName;
    case ItemKind::StoredPath: {
      const auto slash = shell.storedPath.find_last_of(u'\\');
      return slash + 1 < shell.storedPath.size() ? shell.storedPath.substr(slash + 1) : shell.storedPath;
    }
    default: return {};
  }
}

}  // namespace korvane::formats::idlist
