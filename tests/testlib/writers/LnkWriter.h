#pragma once
// Writes shell link files (.lnk) as the shell does: the header with the target's times,
// attributes and size; optionally the target's item-ID list (a root folder such as My
// Computer, a volume "C:\", then one file entry per path element with its 0xBEEF0004 extension
// block carrying the long name), the link information (local base path on a volume, and/or a
// network share), the strings, an environment-variable block and the terminal block.
//
//   LnkFile link;
//   link.writeTime = ft;
//   link.local = LnkLocalTarget{"C:\\Users\\alice\\report.docx", 3, 0x1234ABCD, "OS"};
//   link.idList = lnkIdListForPath(u"C:\\Users\\alice\\report.docx", ft);
//   std::vector<std::uint8_t> bytes = writeLnk(link);
//
// Tests of the reader hand in parts as bytes instead (an item-ID list made item by item with
// IdListWriter.h, damaged link information) and may store the strings in the ANSI code page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testlib/writers/Bytes.h"
#include "testlib/writers/IdListWriter.h"

namespace korvane::testing {

// A file or folder item of an item-ID list.
struct LnkFileEntry {
  std::string shortName;  // 8.3 name (ANSI); empty: made from the long name
  std::u16string longName;
  bool directory = false;
  std::uint32_t size = 0;
  std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_*; 0: DIRECTORY or ARCHIVE by kind
  std::uint64_t modified = 0;    // FILETIME; stored as FAT date and time (2-second steps)
  std::uint64_t created = 0;
  std::uint64_t accessed = 0;
  std::uint16_t extensionVersion = 9;  // 3 (XP), 7 (Vista, 7), 8 or 9 (8 and later)
};

struct LnkIdList {
  // The root item's class identifier; My Computer by default. A list whose root is another
  // folder (the Control Panel, say) has no file-system path.
  std::string rootGuid = "{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
  std::string volume = "C:\\";  // empty: no volume item
  std::vector<LnkFileEntry> entries;
};

struct LnkLocalTarget {
  std::string basePath;  // ANSI, "C:\Users\alice\report.docx"
  std::uint32_t driveType = 3;  // DRIVE_FIXED
  std::uint32_t serial = 0;
  std::string volumeLabel;
  std::string suffix;  // common path suffix
  bool unicode = false;  // also store the base path and suffix as UTF-16 (0x24-byte header)
  std::u16string unicodeBasePath{};  // with `unicode`, the UTF-16 base path; empty: the ANSI one widened
};

struct LnkNetworkTarget {
  std::string netName;     // "\\SERVER\share"
  std::string deviceName;  // "Z:"; empty: none
  std::string suffix;      // common path suffix, "docs\a.txt"
};

struct LnkFile {
  std::uint32_t attributes = 0x20;  // the target's, FILE_ATTRIBUTE_ARCHIVE
  std::uint64_t creationTime = 0;   // the target's, UTC FILETIME
  std::uint64_t accessTime = 0;
  std::uint64_t writeTime = 0;
  std::uint32_t fileSize = 0;
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 1;
  std::uint16_t hotKey = 0;
  std::optional<LnkIdList> idList;
  std::optional<LnkLocalTarget> local;
  std::optional<LnkNetworkTarget> network;
  bool forceNoLinkInfo = false;
  // Parts as given, in place of `idList` and of `local` / `network`.
  std::optional<Bytes> rawIdList;
  std::optional<Bytes> rawLinkInfo;
  std::uint32_t extraFlags = 0;  // link flags beyond those the parts imply
  bool unicode = true;           // the strings in UTF-16; false: in Windows-1252
  // Strings; an empty one is not stored.
  std::u16string name;
  std::u16string relativePath;
  std::u16string workingDirectory;
  std::u16string arguments;
  std::u16string iconLocation;
  std::u16string environmentPath;  // "%USERPROFILE%\..." in an environment-variable block
};

Bytes writeLnk(const LnkFile& link);

// The link information of `link.local` and `link.network`, for tests that damage it.
Bytes linkInfoBytes(const LnkFile& link);

// The serialised item-ID list (each item with its size, then the two-byte terminator), as
// shortcuts and the ShellBags values store it.
Bytes idListBytes(const LnkIdList& list);

// My Computer, the path's drive and one entry per element (folders, then a file when
// `lastIsFile`), every one timed `time`.
LnkIdList lnkIdListForPath(std::u16string_view path, std::uint64_t time, bool lastIsFile = true, std::uint32_t fileSize = 0);

// FAT date (high half) and time (low half) of a FILETIME, as shell items store them.
std::uint32_t fatDateTime(std::uint64_t fileTime);

}  // namespace korvane::testing
