// Folder views and Open/Save history of real user hives (Windows XP, 7, 8.1 and 10), read
// through the offline installation with no SOFTWARE hive, as a triage copy of one profile
// often is. The expected paths were decoded by hand and with libfwsi (tests/sources/shellbags/
// compare_shellbags.py lists them beside Korvane's for every hive of the corpus).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/Platform.h"
#include "platform/image/ImagePlatform.h"
#include "sources/DialogHistory.h"
#include "sources/ShellBags.h"
#include "testlib/writers/HiveWriter.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using korvane::testing::corpusRoot;
using korvane::testing::HiveWriter;

struct Rows : ShellBagSink, DialogMruSink {
  std::vector<std::string> folders, dialogs;
  std::vector<ShellBagRecord> records;
  void onShellBag(const ShellBagRecord& record) override {
    if (record.viewMode == 0) return;  // the collector lists only folders with a stored view
    folders.push_back(toUtf8(record.folderPath));
    records.push_back(record);
  }
  void onDialogMru(const DialogMruRecord& record) override { dialogs.push_back(toUtf8(record.path)); }
};

// An installation with one profile: the user's hive, or (for a classes hive) a bare NTUSER.DAT
// and the classes hive beside it. No SOFTWARE or SYSTEM hive.
class CorpusHive {
 public:
  CorpusHive(const std::string& hive, const std::string& profile, bool classes) {
    const fs::path source = corpusRoot() / "registry" / hive;
    fs::create_directories(folder_.path() / "Windows/System32/config");
    if (classes) {
      HiveWriter user;
      user.root().key(u"Software\\Microsoft");
      folder_.write(profile + "/NTUSER.DAT", user.build());
      folder_.write(profile + "/AppData/Local/Microsoft/Windows/UsrClass.dat", korvane::testing::readFileBytes(source));
    } else {
      folder_.write(profile + "/NTUSER.DAT", korvane::testing::readFileBytes(source));
    }
  }
  Rows collect() {
    std::string error;
    auto root = platform::image::ImageRoot::open(folder_.path(), u"", error);
    EXPECT_TRUE(root) << error;
    platform::ScopedPlatform scope(platform::image::makeImagePlatform(root, u"korvane"));
    Rows rows;
    collectShellBags(rows);
    collectOpenSaveMru(rows);
    collectOpenSavePidlMru(rows);
    return rows;
  }

 private:
  korvane::testing::TempFolder folder_;
};

TEST(ShellBagsCorpus, Windows10ClassesHiveWithArchiveAndKnownFolders) {
  KORVANE_REQUIRE_CORPUS();
  CorpusHive hive("EricZimmerman__Registry/Acronis_0x52_Usrclass.dat", "Users/a", true);
  const Rows rows = hive.collect();
  const std::string backup = "C:\\My backups\\My Documents\\My Documents_full_b1_s1_v1.tib";
  const std::vector<std::string> expected = {
      // Folders of the desktop itself (0x31 items directly below the root).
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\X",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\X\\1",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\X\\1\\iii",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\X\\2",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\X\\2\\iii",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\Y",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\Y\\1",
      "C:\\Users\\a\\Desktop\\CONFIDENTIAL\\Y\\1\\iii",
      // The user's folder (root item) and known folders in its view (0x00, 0x23FEBBEE).
      "C:\\Users\\a",
      "C:\\Users\\a\\Downloads",
      "C:\\Users\\a\\Documents",
      "C:\\Users\\a\\Documents\\Customer.Data",
      "C:\\Users\\a\\Documents\\Stolen.Customer.Data",
      "C:\\Users\\a\\Documents\\Trade.Secrets",
      "C:\\Users\\a\\Documents\\Stolen.Stuff",
      // This PC, a drive, folders, a backup file and the folders inside it (0x52 items). The
      // control panel, Recent Places, the libraries and the Videos library give no rows.
      "C:\\",
      "C:\\My backups",
      "C:\\My backups\\My Documents",
      backup,
      backup + "\\My Documents",
      backup + "\\My Documents\\C:",
      backup + "\\My Documents\\C:\\Users",
      backup + "\\My Documents\\C:\\Users\\a",
      backup + "\\My Documents\\C:\\Users\\a\\Documents",
      backup + "\\My Documents\\C:\\Users\\a\\Documents\\Stolen.Stuff",
      backup + "\\My Documents\\C:\\Users\\a\\Documents\\Stolen.Stuff\\CONFIDENTIAL",
      backup + "\\My Documents\\C:\\Users\\a\\Documents\\Stolen.Stuff\\CONFIDENTIAL\\Contact.Lists",
  };
  EXPECT_EQ(rows.folders, expected);
  // The row's time is the node key's last write (BagMRU\0, 2013-11-03 04:00:21 by pyregf).
  ASSERT_FALSE(rows.records.empty());
  EXPECT_EQ(rows.records[0].nodeTime, 130279248210659079ULL);
}

TEST(ShellBagsCorpus, Windows7SharesAndSearchResults) {
  KORVANE_REQUIRE_CORPUS();
  CorpusHive hive("strozfriedberg__notatin/win7_ntuser.dat", "Users/jmroberts", false);
  const Rows rows = hive.collect();
  EXPECT_EQ(rows.folders.size(), 58u);
  const std::vector<std::string> sample(rows.folders.begin(), rows.folders.begin() + 8);
  const std::vector<std::string> expectedFirst = {
      "\\\\nycelox02\\data",  // below the network root and a server's property item (0x00)
      "\\\\NYDFS02\\software_we_use",
      "\\\\seacelox01\\data",
      "\\\\seacelox01\\data\\_Software",
      "\\\\seacelox01\\data\\_Software\\Certs",
      "\\\\seacelox01\\data\\ViON",
      "\\\\seacelox01\\data\\ViON\\Client_Provided_Information",
      "\\\\seacelox01\\data\\ViON\\Client_Provided_Information\\From_Robert_Bryar",
  };
  EXPECT_EQ(sample, expectedFirst);
  const std::vector<std::string> expectedLast = {
      "\\\\10.1.4.108\\e$\\JMR_Work",
      // A search result (0x00, 0x10141981) stores its own path; below it a folder.
      "\\\\nycelox02\\data\\_Virtual Machines\\Pristine",
      "\\\\nycelox02\\data\\_Virtual Machines\\Pristine\\Windows 7 x64 Self Study",
  };
  EXPECT_EQ(std::vector<std::string>(rows.folders.end() - 3, rows.folders.end()), expectedLast);
  EXPECT_EQ(rows.dialogs.size(), 61u);
  EXPECT_EQ(rows.dialogs.front(), "A:\\Z_Temp\\BoatUS\\ES03_VM\\ES03.vdi");
}

TEST(ShellBagsCorpus, FoldersOfXpAndWindows7Hives) {
  KORVANE_REQUIRE_CORPUS();
  struct Case {
    const char* hive;
    const char* profile;
    bool classes;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"log2timeline__plaso/NTUSER.DAT",
       "Documents and Settings/joe",
       false,
       {"C:\\", "C:\\Documents and Settings", "C:\\Documents and Settings\\Administrator",
        "C:\\Documents and Settings\\Administrator\\My Documents"}},
      {"log2timeline__plaso/NTUSER-WIN7.DAT", "Users/nfury", false, {"\\\\controller\\WebDavShare"}},
      {"williballenthin__shellbags/UsrClass.dat",
       "Users/w",
       true,
       {"C:\\Users\\w\\Desktop\\test1", "C:\\Users\\w", "C:\\Users\\w\\Documents", "C:\\Users\\w\\Documents\\test3",
        "C:\\Users\\w\\Documents\\test3\\really really really long folder name1",
        "C:\\Users\\w\\Documents\\test3\\really really really long folder name1\\really really really really really "
        "really really really long folder name"}},
  };
  for (const auto& c : cases) {
    CorpusHive hive(c.hive, c.profile, c.classes);
    EXPECT_EQ(hive.collect().folders, c.folders) << c.hive;
  }
}

TEST(ShellBagsCorpus, OpenSaveHistoryThroughTheUsersFolders) {
  KORVANE_REQUIRE_CORPUS();
  struct Case {
    const char* hive;
    const char* profile;
    std::vector<std::string> dialogs;
  };
  const Case cases[] = {
      // Windows 10: This PC's folders (0x2E) and OneDrive's root, through the user's own values
      // ("Shell Folders", OneDrive's "UserFolder").
      {"strozfriedberg__notatin/NTUSER.DAT",
       "Users/Patrick",
       {"C:\\Users\\Patrick\\Pictures\\Koala.jpg", "C:\\Users\\Patrick\\OneDrive\\Documents\\TwoDoc.docx",
        "C:\\Users\\Patrick\\Pictures\\Koala.jpg", "C:\\Users\\Patrick\\Documents\\Golf.pptx",
        "C:\\Users\\Patrick\\Desktop\\recording#1.wma", "C:\\Users\\Patrick\\Documents\\Bravo.xlsx"}},
      // Windows 7: files chosen in libraries (stored paths), on a drive and in Documents.
      {"log2timeline__plaso/NTUSER-WIN7.DAT",
       "Users/nfury",
       {"C:\\Users\\nfury\\Pictures\\The SHIELD\\captain_america_shield_by_almogrem-d48x9x8.jpg",
        "P:\\Application Tools\\Firefox 6.0\\Firefox Setup 6.0.exe",
        "C:\\Users\\nfury\\Pictures\\The SHIELD\\captain_america_shield_by_almogrem-d48x9x8.jpg",
        "C:\\Users\\nfury\\Documents\\Leadership\\followership.pdf", "C:\\Users\\nfury\\Documents\\StarFury.zip"}},
  };
  for (const auto& c : cases) {
    CorpusHive hive(c.hive, c.profile, false);
    EXPECT_EQ(hive.collect().dialogs, c.dialogs) << c.hive;
  }
}

}  // namespace
}  // namespace korvane
