/*
 * Checks how item-ID lists given as raw bytes become file-system paths, how single shell items are
 * classified and named, and how Guid text converts. Lists are assembled with the IdListWriter
 * builders or read from hex. pathFromIdList takes an optional FolderLookup that answers shell
 * folders by special-folder number, known-folder text or identifier. Several tables run each case
 * both with and without a lookup, so a path that starts at a user folder appears only when the
 * lookup answers that folder. PathWalk is the incremental form: each below() yields a walk one
 * item deeper, and the walk it came from stays usable.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "formats/idlist/PathFromIdList.h"
#include "formats/idlist/ShellItem.h"
#include "testlib/writers/IdListWriter.h"

namespace korvane::formats::idlist {
namespace {

using namespace korvane::testing::idlist;
using List = korvane::testing::idlist::Bytes;

// With the default empty lookup no user folder can be placed, so a list that starts at the desktop
// or at a known folder gives no path.
std::optional<std::u16string> pathOf(const List& bytes, const FolderLookup& folders = {}) {
  return pathFromIdList(ByteView(bytes.data(), bytes.size()), folders);
}

// The shell folders of one user, answered by special-folder number or, for folders without
// one, by identifier.
FolderLookup aliceFolders() {
  // The number is tried first and the identifier second; a folder matching neither gets no answer,
  // and the list through it then has no path.
  return [](const ShellFolder& folder) -> std::optional<std::u16string> {
    static const std::map<int, std::u16string> byCsidl{
        {0x10, u"C:\\Users\\alice\\Desktop"},
        {0x28, u"C:\\Users\\alice"},
        {0x05, u"C:\\Users\\alice\\Documents"},
        {0x2E, u"C:\\Documents and Settings\\All Users\\Documents"},
    };
    if (auto found = byCsidl.find(folder.csidl); found != byCsidl.end()) return found->second;
    // The dereference relies on kDownloads parsing, since Guid::parse rejects malformed text.
    if (folder.id == *Guid::parse(kDownloads)) return u"C:\\Users\\alice\\Downloads";
    return std::nullopt;
  };
}

TEST(PathFromIdList, VolumesAndFileEntriesGiveTheLongNamePath) {
  struct Case {
    const char* what;
    List list;
    std::u16string path;
  };
  // No lookup is passed here, so each path comes from the items alone. A drive or a share starts
  // the path, and file entries add their long names, or their primary name when no extension block
  // exists. A drive written as "d:" gains its backslash with its case kept. A server's property
  // item between the network root and a share is passed over. In a library, the last item's stored
  // path is the whole path, not joined to the one before it.
  const Case cases[] = {
      {"a drive", list({rootItem(kMyComputer), volumeItem("C:\\")}), u"C:\\"},
      {"a drive written without its backslash", list({rootItem(kMyComputer), volumeItem("d:")}), u"d:\\"},
      {"long names of Windows 8 and later (version 9)",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("PROGRA~1", u"Program Files", 9),
             fileEntryItem("NOTEPA~1.EXE", u"Notepad++.exe", 9, 0x32)}),
       u"C:\\Program Files\\Notepad++.exe"},
      {"long names of Windows 7 (version 8)",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("DOCUME~1", u"Documents and Settings", 8)}),
       u"C:\\Documents and Settings"},
      {"long names of Vista (version 7)",
       list({rootItem(kMyComputer), volumeItem("E:\\"), fileEntryItem("MYREPO~1", u"My reports", 7)}),
       u"E:\\My reports"},
      {"long names of XP (version 3)",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("MYPICT~1", u"My Pictures", 3)}),
       u"C:\\My Pictures"},
      {"an entry without extension block keeps its primary name",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("WINNT", u"", 0)}), u"C:\\WINNT"},
      {"a primary name in the ANSI code page",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("caf\xE9", u"", 0)}), u"C:\\caf\u00E9"},
      {"a UTF-16 primary name (class 0x36)",
       list({rootItem(kMyComputer), volumeItem("C:\\"), unicodeFileEntryItem(u"\u65E5\u672C.txt")}),
       u"C:\\\u65E5\u672C.txt"},
      {"a file entry class with the high bit set",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("Data", u"Data", 9, 0xB1)}), u"C:\\Data"},
      {"a share and a file below it",
       list({rootItem(kNetwork), networkItem(0x42, "\\\\FILER"), networkItem(0xC3, "\\\\FILER\\docs"),
             fileEntryItem("REPORT~1.DOC", u"Report 2016.doc", 9, 0x32)}),
       u"\\\\FILER\\docs\\Report 2016.doc"},
      {"a share given directly", list({networkItem(0x43, "\\\\srv\\share")}), u"\\\\srv\\share"},
      {"a server's property item between the network and a share",
       list({rootItem(kNetwork), List{0x0A, 0x00, 0x00, 0x00, 0xBB, 0xAF, 0x93, 0x3B, 0x00, 0x00},
             networkItem(0xC3, "\\\\controller\\WebDavShare"), fileEntryItem("setup.exe", u"setup.exe", 9, 0x32)}),
       u"\\\\controller\\WebDavShare\\setup.exe"},
      {"a file in a library (Windows 7's dialogs)",
       list({rootItem("{031E4825-7B94-4DC3-B131-E946B44C8DD5}"),
             propertyViewItem("{7B0DB17D-9CD2-4A93-9733-46CC89022E7C}"),
             storedPathItem(u"C:\\Users\\nfury\\Documents\\Leadership"),
             storedPathItem(u"C:\\Users\\nfury\\Documents\\Leadership\\htlhtl.pdf")}),
       u"C:\\Users\\nfury\\Documents\\Leadership\\htlhtl.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(pathOf(c.list), c.path) << c.what;
}

TEST(PathFromIdList, ItemsOutsideTheFileSystemHaveNoPath) {
  struct Case {
    const char* what;
    List list;
  };
  // Each list ends at, or passes through, an item that names no place; nothing below such an item
  // yields a path, as the file under the control panel and the drive under a folder show.
  const Case cases[] = {
      {"the computer itself", list({rootItem(kMyComputer)})},
      {"the control panel", list({rootItem(kControlPanel)})},
      {"an unknown root folder", list({rootItem("{01234567-89AB-CDEF-0123-456789ABCDEF}")})},
      {"a web address", list({rootItem("{871C5380-42A0-1069-A2EA-08002B30309D}"), uriItem("http://example.org/")})},
      {"a server", list({rootItem(kNetwork), networkItem(0x42, "\\\\FILER")})},
      {"a domain", list({rootItem(kNetwork), networkItem(0x41, "WORKGROUP")})},
      {"a file below a virtual item",
       list({rootItem(kControlPanel), fileEntryItem("a.txt", u"a.txt", 9, 0x32)})},
      {"a drive below a folder",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("X", u"X"), volumeItem("D:\\")})},
      {"a drive that is not one", list({rootItem(kMyComputer), volumeItem("Floppy")})},
      {"a file below the computer", list({rootItem(kMyComputer), fileEntryItem("a.txt", u"a.txt", 9, 0x32)})},
      {"a library itself",
       list({rootItem("{031E4825-7B94-4DC3-B131-E946B44C8DD5}"),
             propertyViewItem("{7B0DB17D-9CD2-4A93-9733-46CC89022E7C}")})},
      {"a file entry in a library without a stored path",
       list({rootItem("{031E4825-7B94-4DC3-B131-E946B44C8DD5}"), fileEntryItem("a.txt", u"a.txt", 9, 0x32)})},
      {"a library item whose stored path is no path", list({storedPathItem(u"shell:Libraries")})},
  };
  for (const auto& c : cases) {
    // Checked with the lookup as well, so answering user folders cannot turn any of these into a
    // path.
    EXPECT_EQ(pathOf(c.list), std::nullopt) << c.what;
    EXPECT_EQ(pathOf(c.list, aliceFolders()), std::nullopt) << c.what;
  }
}

TEST(PathFromIdList, FoldersOfTheUserComeFromTheLookup) {
  struct Case {
    const char* what;
    List list;
    std::u16string path;
  };
  // The empty list stands for the desktop, which the lookup answers by number 0x10; file and
  // delegate entries then append their long names.
  const Case cases[] = {
      {"the empty list is the desktop", list({}), u"C:\\Users\\alice\\Desktop"},
      {"a file on the desktop", list({fileEntryItem("NOTES~1.TXT", u"notes 1.txt", 9, 0x32)}),
       u"C:\\Users\\alice\\Desktop\\notes 1.txt"},
      {"the user's folder and a delegate item below it",
       list({rootItem(kUsersFiles), delegateItem("MYMUSI~1", u"My Music")}), u"C:\\Users\\alice\\My Music"},
      {"Downloads inside the user's folder (property view)", list({rootItem(kUsersFiles), propertyViewItem(kDownloads)}),
       u"C:\\Users\\alice\\Downloads"},
      {"Documents under This PC (Windows 10)",
       list({rootItem(kMyComputer), volumeFolderItem("{D3162B92-9365-467A-956B-92703ACA08AF}"),
             fileEntryItem("a.txt", u"a.txt", 9, 0x32)}),
       u"C:\\Users\\alice\\Documents\\a.txt"},
      {"a folder in My Documents (XP's root item)",
       list({rootItem("{450D8FBA-AD25-11D0-98A8-0800361B1103}"), fileEntryItem("MYMUSI~1", u"My Music", 3)}),
       u"C:\\Users\\alice\\Documents\\My Music"},
      {"Shared Documents under My Computer (XP)",
       list({rootItem(kMyComputer), volumeFolderItem(kUsersFiles)}),
       u"C:\\Documents and Settings\\All Users\\Documents"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathOf(c.list, aliceFolders()), c.path) << c.what;
    // Without the lookup the same lists give nothing, since each path starts at a folder only the
    // lookup can place.
    EXPECT_EQ(pathOf(c.list), std::nullopt) << c.what << " (no lookup)";
  }
}

TEST(PathFromIdList, DamagedListsHaveNoPath) {
  const List good = list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("Temp", u"Temp")});
  // The terminator may be missing when the data ends exactly after the last item.
  EXPECT_EQ(pathOf(List(good.begin(), good.end() - 2)), u"C:\\Temp");
  // Each pass drops the terminator and `cut` more bytes from the end, down to a single remaining
  // byte. Dropping exactly the Temp entry leaves the computer and the drive, which read as C:\.
  // Any other cut must give no path, and a cut that left a different path fails the check below.
  for (std::size_t cut = 1; cut + 2 < good.size(); ++cut) {
    const List truncated(good.begin(), good.end() - 2 - static_cast<std::ptrdiff_t>(cut));
    const auto path = pathOf(truncated);
    // Cutting at an item boundary leaves a shorter valid list; anywhere else there is no path.
    if (path) {
      EXPECT_EQ(*path, u"C:\\") << "cut " << cut;
    }
  }
  List oversized = good;
  // The size is two little-endian bytes, and the first item's high byte is 0, so it now claims
  // 0xFF = 255 bytes, more than the whole list holds.
  oversized[0] = 0xFF;  // the first item claims more bytes than there are
  EXPECT_EQ(pathOf(oversized), std::nullopt);
  // An item claiming a size of 1, less than its own two-byte size field, gives no path.
  EXPECT_EQ(pathOf(List{0x01, 0x00, 0x00, 0x00}), std::nullopt);
  EXPECT_EQ(pathOf(List{0x00}), std::nullopt) << "one stray byte is no list";
}

TEST(ShellItem, DisplayNameOfOneItem) {
  struct Case {
    const char* what;
    List item;
    std::u16string name;
  };
  // itemDisplayName reads one item, not a list. Long names win over primary names, and a library
  // item shows the last part of its stored path. Items without a name, and empty input, give empty
  // text.
  const Case cases[] = {
      {"a folder's long name", fileEntryItem("PROGRA~2", u"Program Files (x86)", 8), u"Program Files (x86)"},
      {"a folder without a long name", fileEntryItem("WINDOWS", u"", 0), u"WINDOWS"},
      {"a delegate item", delegateItem("MYPICT~1", u"My Pictures"), u"My Pictures"},
      {"a drive", volumeItem("C:\\"), u"C:\\"},
      {"a share", networkItem(0xC3, "\\\\FILER\\docs"), u"\\\\FILER\\docs"},
      {"a library item", storedPathItem(u"C:\\Users\\a\\Music\\song.mp3"), u"song.mp3"},
      {"a root folder", rootItem(kMyComputer), u""},
      {"a web address", uriItem("http://example.org/"), u""},
      {"nothing at all", List{}, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(itemDisplayName(ByteView(c.item.data(), c.item.size())), c.name) << c.what;
}

// Turns each pair of hex digits into one byte with std::stoi in base 16; a trailing single digit
// is dropped by the loop's bound.
List fromHex(std::string_view hex) {
  List bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// Items as real hives store them (ShellBags values of the corpus), each decoded by hand and by
// libfwsi: the class decides the kind, and file entries read their long name at the offset
// their own extension block's version gives, whichever Windows wrote them.
TEST(ShellItem, RealItemsOfEachClass) {
  struct Case {
    const char* what;
    const char* hex;
    ItemKind kind;
    std::u16string text;  // the item's display name, or its folder identifier
  };
  const Case cases[] = {
      {"root: the user's files (Windows 7)", "14001f44471a0359723fa74489c55595fe6b30ee0000", ItemKind::RootFolder,
       u"{59031A47-3F72-44A7-89C5-5595FE6B30EE}"},
      {"root: the control panel", "14001f706806ee260aa0d7449371beb064c986830000", ItemKind::RootFolder,
       u"{26EE0668-A00A-44D7-9371-BEB064C98683}"},
      {"volume C:\\", "19002f433a5c000000000000000000000000000000000000000000", ItemKind::Volume, u"C:\\"},
      {"This PC's Pictures (Windows 8.1, 0x2E)", "14002e805316dd3a32ebb04cbbd7dfa0abb5acca0000", ItemKind::VolumeFolder,
       u"{3ADD1653-EB32-4CB0-BBD7-DFA0ABB5ACCA}"},
      {"folder, block version 3 (XP)",
       "5c00310000000000043b8c791000444f43554d457e310000440003000400efbe4b37f86a043b8c791400000044006f00630075006d0065006e00"
       "74007300200061006e0064002000530065007400740069006e0067007300000018000000",
       ItemKind::FileEntry, u"Documents and Settings"},
      {"folder, block version 3 then an owner block 0xBEEF0006 (XP)",
       "6e00310000000000ff3af3a211004d59444f43557e310000300003000400efbe4b371266043b4f79140000004d007900200044006f0063007500"
       "6d0065006e007400730000001800260005000600efbe410064006d0069006e006900730074007200610074006f007200000018000000",
       ItemKind::FileEntry, u"My Documents"},
      {"folder, block version 8 (Windows 7)",
       "58003100000000002343d79c10005f534f4654577e310000400008000400efbe5b3fb0942343d79c2a000000de00000000000100000000000000"
       "00000000000000005f0053006f00660074007700610072006500000018000000",
       ItemKind::FileEntry, u"_Software"},
      {"file, block version 8 (Windows 7)",
       "86003200001400007443102720004d59444f43557e312e54494200006a0008000400efbe74431027744310272a0000003bf5000000000300000000"
       "00000000000000000000004d007900200044006f00630075006d0065006e00740073005f00660075006c006c005f00620031005f007300310"
       "05f00760031002e0074006900620000001c000000",
       ItemKind::FileEntry, u"My Documents_full_b1_s1_v1.tib"},
      {"share (0xC3)", "2b00c301c55c5c6e7963656c6f7830325c64617461004d6963726f736f6674204e6574776f726b000002000000",
       ItemKind::Network, u"\\\\nycelox02\\data"},
      {"Documents inside the user's folder (0x00, property view)",
       "200000001a00eebbfe2300001000d09ad3fd8f23af46adb46c85480369c700000000", ItemKind::PropertyView,
       u"{FDD39AD0-238F-46AF-ADB4-6C85480369C7}"},
      {"archive entry (0x52)",
       "52005267b1ac020000000000000000000000160000000000000000000000000000000000000000000000000000000300000043003a00000003000000"
       "43003a0000000300000043003a0000000100000000000000",
       ItemKind::ArchiveEntry, u"C:"},
      {"archive entry with a display name (0x52)",
       "a6005267b1ac010000000000000000000000000000000000000000000000000003de3d27744200000000000000002500000030004300320046003400"
       "4500450042002d0030004200300039002d0034004300390032002d0039003000440031002d003400310039003100300041003100410041004600"
       "4200330000000d0000004d007900200044006f00630075006d0065006e007400730000000100000000000100000000000000",
       ItemKind::ArchiveEntry, u"My Documents"},
      {"control panel category (0x01)", "0c0001008421de39000000000000", ItemKind::Unknown, u""},
      {"control panel item (0x71)", "1e007180000000000000000000005427636023c5624bb45c4172da0126190000", ItemKind::Unknown, u""},
  };
  for (const auto& c : cases) {
    const List bytes = fromHex(c.hex);
    const ShellItem item = readShellItem(ByteView(bytes.data(), bytes.size()));
    EXPECT_EQ(item.kind, c.kind) << c.what;
    // Items that name a folder (root, volume folder, property view) are compared by the folder's
    // identifier text, uppercase in braces; the others are compared by display name, which is
    // empty for the unknown kinds.
    const std::u16string text = item.folder ? item.folder->text16() : itemDisplayName(ByteView(bytes.data(), bytes.size()));
    EXPECT_EQ(text, c.text) << c.what;
  }
}

// The shell folders of one user, by special-folder number or by known-folder identifier, and
// one shell extension's folder (a cloud drive's root) by its class identifier.
FolderLookup bobFolders() {
  // Answers by special-folder number, then by known-folder text, then by identifier for an
  // extension's folder. The known-folder comparison is on the exact uppercase braced text.
  return [](const ShellFolder& folder) -> std::optional<std::u16string> {
    if (folder.csidl == 0x10) return u"C:\\Users\\bob\\Desktop";
    if (folder.csidl == 0x28) return u"C:\\Users\\bob";
    if (folder.csidl == 0x27) return u"D:\\Photos";
    if (folder.knownFolder == u"{374DE290-123F-4565-9164-39C4925E467B}") return u"C:\\Users\\bob\\Downloads";
    if (folder.knownFolder == u"{31C0DD25-9439-4F12-BF41-7FF4EDA38722}") return u"C:\\Users\\bob\\3D Objects";
    // The identifier alone does not match: the folder must also have the extension role.
    if (folder.role == FolderRole::Extension && folder.id == *Guid::parse("{E31EA727-12ED-4702-820C-4B6445F28E1A}"))
      return u"C:\\Users\\bob\\Dropbox";
    return std::nullopt;
  };
}

TEST(PathFromIdList, ClassesOfWindows8To11) {
  struct Case {
    const char* what;
    List list;
    std::optional<std::u16string> path;
  };
  // The rows expecting no path end at a place without a drive letter: a portable device, the
  // contents of a zip file, or an extension root the lookup does not know.
  const Case cases[] = {
      {"This PC's Downloads", list({rootItem(kMyComputer), volumeFolderItem("{088E3905-0323-4B02-9826-5D99428E115F}"),
                                    fileEntryItem("setup.exe", u"setup.exe", 9, 0x32)}),
       u"C:\\Users\\bob\\Downloads\\setup.exe"},
      {"This PC's 3D Objects", list({rootItem(kMyComputer), volumeFolderItem("{0DB7E03F-FC29-4DC6-9020-FF41B59E513A}")}),
       u"C:\\Users\\bob\\3D Objects"},
      {"This PC's Pictures, moved by the user",
       list({rootItem(kMyComputer), volumeFolderItem("{24AD3AD4-A569-4530-98E1-AB02F9417AA8}")}), u"D:\\Photos"},
      {"a drive wrapped in a root item (0xF5A6B710)",
       list({wrappedVolumeItem("E:\\"), fileEntryItem("BACKUP", u"Backup", 9)}), u"E:\\Backup"},
      {"a \\\\wsl$ folder stored in a 0x01 item", list({rootItem(kNetwork), storedPathItem(u"\\\\wsl$\\Ubuntu\\tmp", 0x01)}),
       u"\\\\wsl$\\Ubuntu\\tmp"},
      {"a known folder in a 0x74 property-view item",
       list({rootItem(kUsersFiles), propertyViewItem(kDownloads, 0x74)}), u"C:\\Users\\bob\\Downloads"},
      {"a cloud drive's root and a folder in it",
       list({rootItem("{E31EA727-12ED-4702-820C-4B6445F28E1A}"), fileEntryItem("WORK", u"Work", 9)}),
       u"C:\\Users\\bob\\Dropbox\\Work"},
      {"a phone below This PC (MTP: no drive)",
       list({rootItem(kMyComputer), volumeFolderItem("{35786D3C-B075-49B9-88DD-029876E11C01}")}), std::nullopt},
      {"a folder of a phone", list({rootItem(kMyComputer), List{0x0A, 0x00, 0x00, 0x00, 0x1A, 0xAB, 0xCD, 0x01, 0, 0},
                                    fileEntryItem("DCIM", u"DCIM", 9)}),
       std::nullopt},
      {"a folder inside a zip file (the shell gives no path)",
       list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("A.ZIP", u"a.zip", 9, 0x32),
             archiveItem(u"docs", u"", u"docs")}),
       std::nullopt},
      {"an unregistered extension's root", list({rootItem("{01234567-89AB-CDEF-0123-456789ABCDEF}")}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pathOf(c.list, bobFolders()), c.path) << c.what;
}

// The ShellBags' walk: one walk per tree node, each a copy of its parent's with one more item.
TEST(PathWalk, NodesOfATreeAndArchiveContents) {
  const FolderLookup folders = bobFolders();
  const List computer = rootItem(kMyComputer), drive = volumeItem("C:\\");
  const List zip = fileEntryItem("BACKUP~1.ZIP", u"backup 2020.zip", 9, 0x32);
  // Two entries of the same zip, the second one level below the first.
  const List first = archiveItem(u"docs", u"", u"docs"), second = archiveItem(u"old", u"", u"docs/old");
  const auto view = [](const List& bytes) { return ByteView(bytes.data(), bytes.size()); };

  // Joined lets archive entries extend the path of the archive file; the walk starts at the
  // desktop, which the lookup places.
  const PathWalk desktop(folders, ArchiveContents::Joined);
  EXPECT_EQ(desktop.path(), u"C:\\Users\\bob\\Desktop");
  // below() returns a new walk and leaves the receiver as it was, so atComputer can serve as the
  // parent of several children.
  const PathWalk atComputer = desktop.below(view(computer));
  EXPECT_EQ(atComputer.path(), std::nullopt);
  const PathWalk atZip = atComputer.below(view(drive)).below(view(zip));
  EXPECT_EQ(atZip.path(), u"C:\\backup 2020.zip");
  // With Joined, each archive entry adds one level: the zip's path, then docs, then old.
  EXPECT_EQ(atZip.below(view(first)).below(view(second)).path(), u"C:\\backup 2020.zip\\docs\\old");
  EXPECT_EQ(atComputer.below(view(drive)).path(), u"C:\\") << "siblings do not see each other's items";

  const PathWalk strict(folders);
  // Built without ArchiveContents::Joined, the same walk into the archive gives no path.
  EXPECT_EQ(strict.below(view(computer)).below(view(drive)).below(view(zip)).below(view(first)).path(), std::nullopt);

  // Once the items name no place, nothing below does, not even a drive.
  const PathWalk lost = desktop.below(view(List{0x04, 0x00, 0x99, 0x00}));
  // Contrast with atComputer, whose missing path a drive below it restored.
  EXPECT_EQ(lost.path(), std::nullopt);
  EXPECT_EQ(lost.below(view(drive)).path(), std::nullopt);
  EXPECT_EQ(lost.below(view(fileEntryItem("X", u"X"))).path(), std::nullopt);
}

TEST(Guid, TextRoundTrip) {
  const auto guid = Guid::parse("{20d04fe0-3aea-1069-a2d8-08002b30309d}");
  ASSERT_TRUE(guid);
  EXPECT_EQ(guid->bytes[0], 0xE0);  // the first field is stored little endian
  EXPECT_EQ(guid->bytes[8], 0xA2);  // the last two are stored as written
  // text() prints capitals whatever case was parsed.
  EXPECT_EQ(guid->text(), "{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
  // Parsing needs the braces, hex digits in every field and hyphens between fields; each of these
  // three inputs breaks one of those rules.
  EXPECT_FALSE(Guid::parse("20D04FE0-3AEA-1069-A2D8-08002B30309D"));
  EXPECT_FALSE(Guid::parse("{20D04FE0-3AEA-1069-A2D8-08002B30309G}"));
  EXPECT_FALSE(Guid::parse("{20D04FE0+3AEA-1069-A2D8-08002B30309D}"));
}

}  // namespace
}  // namespace korvane::formats::idlist
