/*
 * Tests the read-only view of a Windows image held in a host folder. ImageRoot maps drive-letter
 * paths onto that folder, ignoring case and refusing any path that leads outside it, and it picks
 * a user profile. Once makeImagePlatform installs the root through ScopedPlatform, the shared
 * path, finder, file and environment helpers answer from the image instead of the host. The
 * fixture builds a small tree in a temporary folder before each test. The last tests check
 * wildcard matching and MappedFile range bounds over the same tree.
 */
#include "platform/image/ImageRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Containers.h"
#include "platform/image/ImagePlatform.h"
#include "platform/image/WildcardMatch.h"
#include "support/FileFinder.h"
#include "support/Paths.h"
#include "testlib/TestFiles.h"

namespace fs = std::filesystem;

namespace korvane::platform::image {
namespace {

class ImageTest : public ::testing::Test {
 protected:
  // Only two profiles carry a hive, so the default user is decided by write time alone. d.evtx is
  // made a folder so that listings must leave it out.
  void SetUp() override {
    folder_.write("Windows/Prefetch/CMD.EXE-4A81B364.pf", "pf");
    folder_.write("Windows/System32/winevt/Logs/a.evtx", "x");
    folder_.write("Windows/System32/winevt/Logs/B.evtx", "x");
    folder_.write("Windows/System32/winevt/Logs/c.evtx", "x");
    fs::create_directories(folder_.path() / "Windows/System32/winevt/Logs/d.evtx");  // a folder
    folder_.write("Users/alice/NTUSER.DAT", "hive");
    folder_.write("Users/bob/ntuser.dat", "hive");
    // Backdating alice's hive by two days makes bob's the one written last, which the default-user
    // test relies on.
    fs::last_write_time(folder_.path() / "Users/alice/NTUSER.DAT", fs::file_time_type::clock::now() - std::chrono::hours(48));
  }
  // ASSERT cannot be used in a function that returns a value, so a failed open is reported with
  // EXPECT and the null root is handed back for the caller to check.
  std::shared_ptr<const ImageRoot> open(std::u16string_view user = u"") {
    std::string error;
    auto root = ImageRoot::open(folder_.path(), user, error);
    EXPECT_TRUE(root) << error;
    return root;
  }
  korvane::testing::TempFolder folder_;
};

TEST_F(ImageTest, ResolvesWindowsPathsIgnoringCaseAndNeverLeavesTheRoot) {
  const auto root = open();
  ASSERT_TRUE(root);
  const fs::path base = root->hostRoot();
  struct Case {
    std::u16string path;
    std::optional<fs::path> expected;
  };
  // Each case gives a Windows path and the host path it should resolve to, or nullopt. Both
  // separators, any case, "." and ".." are accepted, but a ".." that climbs above the drive root
  // fails instead of being clamped to the root.
  const std::vector<Case> cases = {
      {u"C:\\Windows\\Prefetch\\CMD.EXE-4A81B364.pf", base / "Windows/Prefetch/CMD.EXE-4A81B364.pf"},
      {u"c:\\WINDOWS\\prefetch\\cmd.exe-4a81b364.PF", base / "Windows/Prefetch/CMD.EXE-4A81B364.pf"},
      {u"\\Windows/Prefetch", base / "Windows/Prefetch"},
      {u"C:\\Windows\\.\\Prefetch\\..\\Prefetch", base / "Windows/Prefetch"},
      {u"C:\\", base},
      {u"C:\\Windows\\Missing\\x.pf", std::nullopt},
      {u"D:\\Windows", std::nullopt},  // not the system drive
      {u"C:\\..\\etc\\passwd", std::nullopt},
      {u"C:\\Windows\\..\\..\\..", std::nullopt},
  };
  for (const auto& c : cases) {
    // The message narrows each UTF-16 unit to one char, which is enough for these ASCII paths.
    EXPECT_EQ(root->resolve(c.path), c.expected) << std::string(c.path.begin(), c.path.end());
  }
}

#ifndef _WIN32
// A link inside the image that points at a host folder is refused, both as the last part of a path
// and as a step inside a longer one.
TEST_F(ImageTest, LinksLeadingOutOfTheImageAreRefused) {
  fs::create_directory_symlink("/etc", folder_.path() / "Windows/escape");
  const auto root = open();
  EXPECT_FALSE(root->resolve(u"C:\\Windows\\escape\\passwd"));
  EXPECT_FALSE(root->resolve(u"C:\\Windows\\escape"));
}
#endif

TEST_F(ImageTest, TheUserIsTheNamedProfileOrTheOneWrittenLast) {
  // With no name given, the profile whose hive was written last (bob) is chosen. A given name is
  // matched ignoring case, and an unknown name fails with that name in the error.
  EXPECT_EQ(open()->userName(), u"bob");
  EXPECT_EQ(open()->userProfile(), u"C:\\Users\\bob");
  EXPECT_EQ(open(u"ALICE")->userProfile(), u"C:\\Users\\alice");
  std::string error;
  EXPECT_FALSE(ImageRoot::open(folder_.path(), u"carol", error));
  EXPECT_NE(error.find("carol"), std::string::npos);
  EXPECT_FALSE(ImageRoot::open(folder_.path() / "Users", u"", error));  // no Windows folder
  EXPECT_FALSE(ImageRoot::open(folder_.path() / "nothing", u"", error));
  // windowsPathOf maps a host path inside the image back to its drive-letter form.
  EXPECT_EQ(open()->windowsPathOf(folder_.path() / "Windows" / "Prefetch"), u"C:\\Windows\\Prefetch");
}

TEST_F(ImageTest, FindersListTheImageSortedAndWithoutFolders) {
  // The scope installs the image platform, so the free helpers below read the image. The second
  // argument is the program path the platform reports.
  ScopedPlatform scope(makeImagePlatform(open(), u"/opt/korvane/korvane"));
  StringList list;
  // Results keep the folder exactly as the caller wrote it and each file name in its stored case.
  // They are sorted ignoring case, so B lands between a and c, and the d.evtx folder is dropped,
  // leaving three.
  listFilesSorted(list, u"*.evtx", u"C:\\WINDOWS\\system32\\winevt\\logs");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.getOrEmpty(0), u"C:\\WINDOWS\\system32\\winevt\\logs\\a.evtx");
  EXPECT_EQ(list.getOrEmpty(1), u"C:\\WINDOWS\\system32\\winevt\\logs\\B.evtx");
  EXPECT_EQ(list.getOrEmpty(2), u"C:\\WINDOWS\\system32\\winevt\\logs\\c.evtx");

  FileFinder finder;
  finder.open(u"*.pf", u"C:\\Windows\\Prefetch");
  ASSERT_TRUE(finder.next());
  EXPECT_EQ(finder.record().name, u"CMD.EXE-4A81B364.pf");
  // Two bytes: the "pf" written in SetUp.
  EXPECT_EQ(finder.record().size, 2u);
  EXPECT_EQ(finder.fullPath(), u"C:\\Windows\\Prefetch\\CMD.EXE-4A81B364.pf");
  EXPECT_FALSE(finder.next());
  finder.open(u"*.pf", std::u16string(322, u'x'));  // too long together: finds nothing
  EXPECT_FALSE(finder.next());

  EXPECT_TRUE(fileExists(u"C:\\windows\\prefetch"));
  EXPECT_FALSE(fileExists(u"C:\\windows\\nothing"));
  const auto file = openForReading(u"C:\\Windows\\Prefetch\\cmd.exe-4a81b364.pf");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 2u);
  EXPECT_EQ(windowsFolder(), u"C:\\Windows");
  EXPECT_EQ(systemFolder(), u"C:\\Windows\\System32");
  // The image's native system folder is its plain System32.
  EXPECT_EQ(nativeSystemFolder(), u"C:\\Windows\\System32");
  std::u16string longPath;
  // longPathName rewrites each part of the path in the case stored on disk.
  EXPECT_TRUE(current().volumes->longPathName(u"c:\\windows\\PREFETCH", longPath));
  EXPECT_EQ(longPath, u"C:\\Windows\\Prefetch");
}

TEST_F(ImageTest, EnvironmentOfTheChosenUser) {
  ScopedPlatform scope(makeImagePlatform(open(), u"/opt/korvane/korvane"));
  auto& system = *current().system;
  // Variables come from the chosen user's profile. An unknown %nope% and a lone percent sign are
  // left as written.
  EXPECT_EQ(system.expandEnvironmentStrings(u"%windir%\\tool.exe"), u"C:\\Windows\\tool.exe");
  EXPECT_EQ(system.expandEnvironmentStrings(u"%USERPROFILE%\\x;%nope%;%SystemDrive%"),
            u"C:\\Users\\bob\\x;%nope%;C:");
  EXPECT_EQ(system.expandEnvironmentStrings(u"100% sure"), u"100% sure");
}

TEST(Wildcard, MatchesAsFindFirstFileDoes) {
  EXPECT_TRUE(matchesWildcard(u"*.pf", u"CMD.EXE-4A81B364.PF"));
  EXPECT_TRUE(matchesWildcard(u"Archive-System-*.evtx", u"archive-system-2020-01-01.EVTX"));
  EXPECT_FALSE(matchesWildcard(u"*.pf", u"x.pfx"));
  EXPECT_TRUE(matchesWildcard(u"?.evt", u"a.evt"));
  EXPECT_FALSE(matchesWildcard(u"?.evt", u"ab.evt"));
  EXPECT_TRUE(matchesWildcard(u"*.*", u"noextension"));
  // Forty stars before a 5000-character name still match when the tail agrees.
  EXPECT_TRUE(matchesWildcard(std::u16string(40, u'*') + u"b", std::u16string(5000, u'a') + u"b"));
}

}  // namespace
}  // namespace korvane::platform::image

#include "support/MappedFile.h"

namespace korvane::platform::image {
namespace {

TEST_F(ImageTest, MappedFileRangesEndStrictlyBeforeTheEnd) {
  folder_.write("Windows/Prefetch/TEN.pf", std::string("0123456789"));
  ScopedPlatform scope(makeImagePlatform(open(), u"korvane"));
  MappedFile file;
  ASSERT_TRUE(file.openMapped(u"C:\\Windows\\Prefetch\\ten.pf"));
  struct Case {
    std::size_t offset, length;
    bool present;
  };
  // On the ten-byte file, a range is present only when offset plus length stays below 10. So 0+9
  // and 9+0 pass, 0+10 and 10+0 fail, and sums that overflow size_t fail too.
  for (const auto& c : std::vector<Case>{{0, 9, true}, {0, 10, false}, {9, 0, true}, {10, 0, false},
                                         {5, SIZE_MAX, false}, {SIZE_MAX, 2, false}}) {
    EXPECT_EQ(file.range(c.offset, c.length) != nullptr, c.present) << c.offset << "+" << c.length;
  }
  const std::uint8_t block[] = {'S', 'C', 'C', 'A'};
  // adopt puts a caller's four-byte block in place of the mapping, and the same rule then admits
  // 0+3 but not 0+4.
  file.adopt(block);
  EXPECT_EQ(file.range(0, 3), block);
  EXPECT_EQ(file.range(0, 4), nullptr);
  file.closeMapped();
  // Once the file is closed, even an empty range at offset 0 is absent.
  EXPECT_EQ(file.range(0, 0), nullptr);
  EXPECT_FALSE(file.openMapped(u"C:\\Windows\\Prefetch\\missing.pf"));
  folder_.write("Windows/Prefetch/EMPTY.pf", std::string());
  EXPECT_FALSE(file.openMapped(u"C:\\Windows\\Prefetch\\EMPTY.pf"));  // an empty file cannot be mapped
}

}  // namespace
}  // namespace korvane::platform::image
