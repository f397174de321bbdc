#pragma once
// Writes item-ID lists item by item, as the shell stores them in shortcuts and the registry:
// root folders by class identifier, drives, file-system entries with their 0xBEEF0004 block,
// network places, and the items of the shell's other namespaces.
//
//   Bytes list = idlist::list({idlist::rootItem(idlist::kMyComputer), idlist::volumeItem("C:\\"),
//                              idlist::fileEntryItem("PROGRA~1", u"Program Files")});

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "testlib/writers/Bytes.h"

namespace korvane::testing::idlist {

using korvane::testing::Bytes;

inline constexpr const char* kMyComputer = "{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
inline constexpr const char* kNetwork = "{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}";
inline constexpr const char* kUsersFiles = "{59031A47-3F72-44A7-89C5-5595FE6B30EE}";
inline constexpr const char* kControlPanel = "{21EC2020-3AEA-1069-A2DD-08002B30309D}";
inline constexpr const char* kDownloads = "{374DE290-123F-4565-9164-39C4925E467B}";

// Prefixes the item's body (from its class byte on) with its size.
Bytes item(const Bytes& body);
// The serialised list: the items, then the two-byte terminator.
Bytes list(std::initializer_list<Bytes> items);

Bytes rootItem(std::string_view guid, std::uint8_t sortIndex = 0x50);
// A drive: "C:\" padded to the 25 bytes Windows writes.
Bytes volumeItem(const std::string& drive, std::uint8_t classType = 0x2F);
// A folder of the computer by identifier (0x2E), short form.
Bytes volumeFolderItem(std::string_view guid);

// A file-system entry in full.
struct FileEntry {
  std::uint8_t classType = 0x31;  // 0x31 folder, 0x32 file (other bits as some writers set them)
  std::string shortName;          // the 8-bit primary name
  std::u16string longName;
  std::uint32_t size = 0;
  std::uint16_t attributes = 0x10;  // FILE_ATTRIBUTE_*
  // FAT date (high half) and time (low half), as shell items store times.
  std::uint32_t modified = 0;
  std::uint32_t created = 0;
  std::uint32_t accessed = 0;
  std::uint16_t extensionVersion = 9;  // the 0xBEEF0004 block: 3 (XP), 7, 8, 9; 0: none
  std::uint64_t fileReference = 0;     // the MFT entry and sequence number (version 7 on)
};
Bytes fileEntryItem(const FileEntry& entry);
// A file-system entry (0x31 folder, 0x32 file) with an 8-bit primary name and, when `version`
// is not 0, the extension block of that version with the long name; its times are fixed.
Bytes fileEntryItem(const std::string& shortName, const std::u16string& longName, std::uint16_t version = 9,
                    std::uint8_t classType = 0x31);
// A file entry whose primary name is UTF-16 (class bit 0x04), as some writers store it.
Bytes unicodeFileEntryItem(const std::u16string& name);
// A network item: 0x41 domain, 0x42 server, 0x43 (or 0xC3) share.
Bytes networkItem(std::uint8_t classType, const std::string& location);
// A known folder inside its parent's view (class 0, signature 0x23FEBBEE), Vista and later.
Bytes propertyViewItem(std::string_view guid, std::uint8_t classType = 0x00);
// A file-system entry wrapped by a delegate folder (class 0x74, "CFSF").
Bytes delegateItem(const std::string& shortName, const std::u16string& longName);
// An item of a library or of search results (class 0, signature 0x10141981) whose property
// store holds the item's file-system path, property {1E3EE840-...},8, after other properties.
Bytes storedPathItem(const std::u16string& path, std::uint8_t classType = 0x00);
// A root item wrapping a drive (class 0x1F, signature 0xF5A6B710, the drive's text at 13), as
// the navigation pane stores removable and mapped drives.
Bytes wrappedVolumeItem(const std::string& drive);
// An entry of an archive opened as a folder (class 0x52): from 46 on the name, the display
// name and the path inside the archive, each a 32-bit character count (with the NUL) and text.
Bytes archiveItem(const std::u16string& name, const std::u16string& display, const std::u16string& inner);
// An item of a class the shell keeps outside the file system (a web address, 0x61).
Bytes uriItem(const std::string& uri);

}  // namespace korvane::testing::idlist
