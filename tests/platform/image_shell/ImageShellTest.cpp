/*
 * Tests shortcut and ID-list resolution against an image. The fixture builds a small Windows tree,
 * opens it as an ImageRoot and installs a platform whose system info comes from that image, so
 * variables in shortcuts expand with the image's values. Shortcuts are written into alice's Recent
 * folder and resolved through ImageShell by their Windows paths. targetOf also checks that the
 * success flag agrees with whether a path came back. Further tests use a plain host folder as the
 * C: drive and decode ID lists directly, including the MAX_PATH limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "platform/image/ImageRoot.h"
#include "platform/image/ImageShell.h"
#include "platform/image/ImageSystem.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/LnkWriter.h"

namespace korvane::platform::image {
namespace {

namespace il = korvane::testing::idlist;
using korvane::testing::TempFolder;

// An ID list for My Computer, C:\, the Windows folder and notepad.exe. Resolution yields
// "C:\Windows\notepad.exe", taking the second, UTF-16 name of each entry.
const il::Bytes kNotepadList = il::list({il::rootItem(il::kMyComputer), il::volumeItem("C:\\"),
                                         il::fileEntryItem("WINDOWS", u"Windows"),
                                         il::fileEntryItem("notepad.exe", u"notepad.exe", 9, 0x32)});

constexpr const char* kRecent = "Users/alice/AppData/Roaming/Microsoft/Windows/Recent/";

// An installation with a Windows folder and one profile, and the image's platform installed so
// that shortcuts expand variables with the image's environment.
class ImageShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty file is enough to create the Windows\System32 folder.
    image_.write("Windows/System32/placeholder", std::string());
    image_.write("Users/alice/NTUSER.DAT", std::string("regf"));
    std::string error;
    root_ = ImageRoot::open(image_.path(), u"", error);
    ASSERT_TRUE(root_) << error;
    Platform platform;
    platform.system = std::make_shared<ImageSystemInfo>(root_, u"/opt/korvane");
    // The platform stays installed until scoped_ is destroyed with the fixture.
    scoped_ = std::make_unique<ScopedPlatform>(std::move(platform));
  }

  void writeLink(const std::string& name, const korvane::testing::LnkFile& spec) { image_.write(kRecent + name, korvane::testing::writeLnk(spec)); }

  std::u16string targetOf(const std::u16string& windowsPath) {
    ImageShell shell(root_);
    // Starts non-empty so that a failure which left it untouched would break the agreement check
    // below.
    std::u16string target = u"(untouched)";
    const bool found = shell.shortcutTarget(windowsPath, target);
    EXPECT_EQ(found, !target.empty()) << "the answer and the path agree";
    return target;
  }

  TempFolder image_;
  std::shared_ptr<const ImageRoot> root_;
  std::unique_ptr<ScopedPlatform> scoped_;
};

TEST_F(ImageShellTest, ShortcutTargets) {
  korvane::testing::LnkFile info;
  // This link has both a local base path and an ID list, and the local path is the expected
  // answer.
  info.local.emplace().basePath = "C:\\Users\\alice\\Documents\\report.docx";
  info.rawIdList = kNotepadList;
  writeLink("report.docx.lnk", info);

  korvane::testing::LnkFile list;
  list.rawIdList = kNotepadList;
  writeLink("notepad.lnk", list);

  korvane::testing::LnkFile environment;
  // Expanded with the image's environment, %windir% becoming C:\Windows.
  environment.environmentPath = u"%windir%\\system32\\cleanmgr.exe";
  writeLink("Disk Cleanup.lnk", environment);

  korvane::testing::LnkFile virtualTarget;
  // A Control Panel root has no file-system path, so it resolves to nothing.
  virtualTarget.rawIdList = il::list({il::rootItem(il::kControlPanel)});
  writeLink("Control Panel.lnk", virtualTarget);

  image_.write(std::string(kRecent) + "broken.lnk", std::string("not a shortcut"));

  const std::u16string recent = u"C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Windows\\Recent\\";
  EXPECT_EQ(targetOf(recent + u"report.docx.lnk"), u"C:\\Users\\alice\\Documents\\report.docx");
  EXPECT_EQ(targetOf(u"c:\\USERS\\Alice\\appdata\\roaming\\microsoft\\windows\\recent\\REPORT.DOCX.LNK"),
            u"C:\\Users\\alice\\Documents\\report.docx")
      << "components matched ignoring case";
  EXPECT_EQ(targetOf(recent + u"notepad.lnk"), u"C:\\Windows\\notepad.exe");
  EXPECT_EQ(targetOf(recent + u"Disk Cleanup.lnk"), u"C:\\Windows\\system32\\cleanmgr.exe");
  EXPECT_EQ(targetOf(recent + u"Control Panel.lnk"), u"");
  EXPECT_EQ(targetOf(recent + u"broken.lnk"), u"");
  EXPECT_EQ(targetOf(recent + u"missing.lnk"), u"");
  EXPECT_EQ(targetOf(u"D:\\elsewhere.lnk"), u"") << "only the system drive exists";
  EXPECT_EQ(targetOf(recent), u"") << "a folder";
}

// The corpus's environment-only shortcuts name their targets through the image's environment.
TEST_F(ImageShellTest, CorpusShortcutsWithOnlyAnEnvironmentPath) {
  KORVANE_REQUIRE_CORPUS();
  const std::pair<const char*, std::u16string> cases[] = {
      {"AndrewRathbun__DFIRArtifactMuseum/Win10/Task Manager.lnk.test", u"C:\\Windows\\system32\\taskmgr.exe"},
      {"AndrewRathbun__DFIRArtifactMuseum/Win7/Windows PowerShell (x86).lnk",
       u"C:\\Windows\\syswow64\\Windowspowershell\\v1.0\\powershell.exe"},
      {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Windows.Defender.lnk",
       u"C:\\Program Files\\Windows Defender\\MSASCui.exe"},
  };
  int n = 0;
  for (const auto& [file, expected] : cases) {
    const std::string name = "corpus" + std::to_string(n++) + ".lnk";
    // Each corpus file is copied into Recent under a plain numbered name.
    image_.write(kRecent + name, korvane::testing::readFileBytes(korvane::testing::corpusRoot() / "lnk" / file));
    EXPECT_EQ(targetOf(u"C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Windows\\Recent\\" +
                       std::u16string(name.begin(), name.end())),
              expected)
        << file;
  }
}

TEST(ImageShell, HostFolderStandsForTheSystemDrive) {
  TempFolder drive;
  korvane::testing::LnkFile spec;
  spec.rawIdList = kNotepadList;
  drive.write("Users/bob/Recent/n.lnk", korvane::testing::writeLnk(spec));
  // The host folder itself serves as the system drive, with no ImageRoot.
  ImageShell shell(drive.path());
  std::u16string target;
  EXPECT_TRUE(shell.shortcutTarget(u"C:\\Users\\bob\\Recent\\n.lnk", target));
  EXPECT_EQ(target, u"C:\\Windows\\notepad.exe");
  // A path that climbs above the drive with ".." is refused and the target emptied.
  EXPECT_FALSE(shell.shortcutTarget(u"C:\\Users\\bob\\..\\..\\n.lnk", target));
  EXPECT_TRUE(target.empty());
}

TEST(ImageShell, PathFromIdList) {
  // The folder is never read here, because decoding needs only the list's bytes.
  ImageShell shell(std::filesystem::path("/nonexistent"));
  auto pathOf = [&](const il::Bytes& list) -> std::optional<std::u16string> {
    std::u16string path = u"(untouched)";
    if (!shell.pathFromIdList(list, path)) {
      // Every failed decode must also clear the output.
      EXPECT_TRUE(path.empty());
      return std::nullopt;
    }
    return path;
  };
  EXPECT_EQ(pathOf(kNotepadList), u"C:\\Windows\\notepad.exe");
  il::Bytes withTrailingBytes = kNotepadList;
  withTrailingBytes.push_back(0xAB);  // the registry value's extra byte after the terminator
  EXPECT_EQ(pathOf(withTrailingBytes), u"C:\\Windows\\notepad.exe");
  // My Computer alone names no file path.
  EXPECT_EQ(pathOf(il::list({il::rootItem(il::kMyComputer)})), std::nullopt);
  EXPECT_EQ(pathOf(il::list({il::fileEntryItem("a.txt", u"a.txt", 9, 0x32)})), std::nullopt)
      << "the desktop's place is not known yet";

  // "C:\" and 254 characters and "\x" make 259, which fit the call's MAX_PATH buffer; one more does not.
  const std::u16string name254(254, u'n');
  // 3 + 254 + 2 = 259 characters, plus a terminator, fill the 260-unit buffer.
  EXPECT_EQ(pathOf(il::list({il::rootItem(il::kMyComputer), il::volumeItem("C:\\"), il::fileEntryItem("N", name254),
                             il::fileEntryItem("x", u"x", 9, 0x32)})),
            u"C:\\" + name254 + u"\\x");
  // "xy" adds one character, making 260 plus a terminator, which no longer fits.
  EXPECT_EQ(pathOf(il::list({il::rootItem(il::kMyComputer), il::volumeItem("C:\\"), il::fileEntryItem("N", name254),
                             il::fileEntryItem("xy", u"xy", 9, 0x32)})),
            std::nullopt);

  std::u16string folder = u"(untouched)";
  // This special folder request fails for this shell, and the output is cleared.
  EXPECT_FALSE(shell.specialFolderPath(0x10, folder));
  EXPECT_TRUE(folder.empty());
}

}  // namespace
}  // namespace korvane::platform::image
