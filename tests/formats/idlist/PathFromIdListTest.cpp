#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "formats/idlist/IdListWriter.h"
#include "formats/idlist/PathFromIdList.h"
#include "formats/idlist/ShellItem.h"

namespace korvane::formats::idlist {
namespace {

using namespace korvane::testing::idlist;
using List = korvane::testing::idlist::Bytes;

std::optional<std::u16string> pathOf(const List& bytes, const FolderLookup& folders = {}) {
  return pathFromIdList(ByteView(bytes.data(), bytes.size()), folders);
}

// The shell folders of one user, answered by special-folder number or, for folders without
// one, by identifier.
FolderLookup aliceFolders() {
  return [](const ShellFolder& folder) -> std::optional<std::u16string> {
    static const std::map<int, std::u16string> byCsidl{
        {0x10, u"C:\\Users\\alice\\Desktop"},
        {0x28, u"C:\\Users\\alice"},
        {0x05, u"C:\\Users\\alice\\Documents"},
        {0x2E, u"C:\\Documents and Settings\\All Users\\Documents"},
    };
    if (auto found = byCsidl.find(folder.csidl); found != byCsidl.end()) return found->second;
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
      {"Shared Documents under My Computer (XP)",
       list({rootItem(kMyComputer), volumeFolderItem(kUsersFiles)}),
       u"C:\\Documents and Settings\\All Users\\Documents"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathOf(c.list, aliceFolders()), c.path) << c.what;
    EXPECT_EQ(pathOf(c.list), std::nullopt) << c.what << " (no lookup)";
  }
}

TEST(PathFromIdList, DamagedListsHaveNoPath) {
  const List good = list({rootItem(kMyComputer), volumeItem("C:\\"), fileEntryItem("Temp", u"Temp")});
  // The terminator may be missing when the data ends exactly after the last item.
  EXPECT_EQ(pathOf(List(good.begin(), good.end() - 2)), u"C:\\Temp");
  for (std::size_t cut = 1; cut + 2 < good.size(); ++cut) {
    const List truncated(good.begin(), good.end() - 2 - static_cast<std::ptrdiff_t>(cut));
    const auto path = pathOf(truncated);
    // Cutting at an item boundary leaves a shorter valid list; anywhere else there is no path.
    if (path) {
      EXPECT_EQ(*path, u"C:\\") << "cut " << cut;
    }
  }
  List oversized = good;
  oversized[0] = 0xFF;  // the first item claims more bytes than there are
  EXPECT_EQ(pathOf(oversized), std::nullopt);
  EXPECT_EQ(pathOf(List{0x01, 0x00, 0x00, 0x00}), std::nullopt);
  EXPECT_EQ(pathOf(List{0x00}), std::nullopt) << "one stray byte is no list";
}

TEST(ShellItem, DisplayNameOfOneItem) {
  struct Case {
    const char* what;
    List item;
    std::u16string name;
  };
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

TEST(Guid, TextRoundTrip) {
  const auto guid = Guid::parse("{20d04fe0-3aea-1069-a2d8-08002b30309d}");
  ASSERT_TRUE(guid);
  EXPECT_EQ(guid->bytes[0], 0xE0);  // the first field is stored little endian
  EXPECT_EQ(guid->bytes[8], 0xA2);  // the last two are stored as written
  EXPECT_EQ(guid->text(), "{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
  EXPECT_FALSE(Guid::parse("20D04FE0-3AEA-1069-A2D8-08002B30309D"));
  EXPECT_FALSE(Guid::parse("{20D04FE0-3AEA-1069-A2D8-08002B30309G}"));
  EXPECT_FALSE(Guid::parse("{20D04FE0+3AEA-1069-A2D8-08002B30309D}"));
}

}  // namespace
}  // namespace korvane::formats::idlist
