#pragma once
// One item of an item-ID list, read by its class type (the byte after the size).

#include <cstdint>
#include <optional>
#include <string>

#include "formats/common/ByteView.h"
#include "formats/idlist/Guid.h"

namespace korvane::formats::idlist {

enum class ItemKind {
  Unknown,       // any class the reader does not interpret (URIs, control panel, games, ...)
  RootFolder,    // 0x1F: a folder of the desktop, by identifier
  Volume,        // 0x20-0x2F, and a root item wrapping a drive (0x1F, 0xF5A6B710): "C:\"
  VolumeFolder,  // 0x2E: a folder of the computer, by identifier
  FileEntry,     // 0x30-0x3F (also 0xB1), and the file-system delegate item 0x74 ("CFSF")
  Network,       // 0x40-0x4F (and with the high bit, 0xC3): domain, server or share
  PropertyView,  // 0x00 (or 0x74) with a known-folder identifier (Vista and later)
  StoredPath,    // 0x00/0x01 items (libraries, search results, \\wsl$) that store their own path
  ArchiveEntry,  // 0x52: a folder or file inside an archive opened as a folder (zip, backups)
};

struct ShellItem {
  ItemKind kind = ItemKind::Unknown;
  std::uint8_t classType = 0;
  std::optional<Guid> folder;  // RootFolder, VolumeFolder, PropertyView
  std::u16string volume;       // Volume: "C:\"
  std::u16string shortName;    // FileEntry: the primary (often 8.3) name
  std::u16string longName;     // FileEntry: from the 0xBEEF0004 extension block; empty without one
  std::u16string location;     // Network: "\\SERVER\share", "\\SERVER" or a domain name
  std::u16string storedPath;   // StoredPath: "C:\Users\a\Documents\x.txt"
  std::u16string archiveName;  // ArchiveEntry: the entry's name inside the archive
  std::uint32_t attributes = 0;        // FileEntry: FILE_ATTRIBUTE_* bits stored in the item

  bool isDirectory() const { return (attributes & 0x10) != 0 || (classType & 0x01) != 0; }
  // The name the shell shows: the long name when there is one, else the primary name.
  const std::u16string& name() const { return longName.empty() ? shortName : longName; }
};

// The kind's name in diagnostics: "root_folder", "file_entry", ...; "other" for Unknown.
const char* itemKindName(ItemKind kind);

// Reads one item (its bytes including the size field). Never fails: what cannot be read stays
// empty, and unknown or damaged items come back as ItemKind::Unknown.
ShellItem readShellItem(ByteView item);

// The text that names one item alone: the long (else primary) name of a file entry, the drive of
// a volume ("C:\"), the location of a network item, the name of an archive entry; empty for
// every other item.
std::u16string itemDisplayName(ByteView item);

}  // namespace korvane::formats::idlist
