// What the image platform takes as the system's version, and what it says it lacks, for trees
// with and without their hives (a triage copy often has the user's hives only).

#include "platform/image/ImagePlatform.h"

#include <gtest/gtest.h>

#include "platform/SystemInfo.h"
#include "testlib/writers/HiveWriter.h"
#include "testlib/TestFiles.h"

namespace korvane::platform::image {
namespace {

using korvane::testing::HiveWriter;

struct Made {
  OsVersion version;
  std::vector<std::string> notices;
};

Made make(const korvane::testing::TempFolder& tree) {
  std::string error;
  auto root = ImageRoot::open(tree.path(), u"", error);
  EXPECT_TRUE(root) << error;
  Made made;
  if (!root) return made;
  const Platform platform = makeImagePlatform(root, u"/opt/korvane", &made.notices);
  made.version = platform.system->osVersion();
  return made;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::vector<std::uint8_t> emptyHive() { return HiveWriter().build(); }

TEST(ImagePlatform, TheSoftwareHiveGivesTheVersionAndNothingIsSaid) {
  korvane::testing::TempFolder tree;
  HiveWriter software;
  software.root()
      .key(u"Microsoft\\Windows NT\\CurrentVersion")
      .string(u"CurrentVersion", u"6.1")
      .string(u"CurrentBuildNumber", u"7601");
  tree.write("Windows/System32/config/SOFTWARE", software.build());
  tree.write("Windows/System32/config/SYSTEM", emptyHive());
  tree.write("Users/alice/NTUSER.DAT", emptyHive());
  tree.write("Users/alice/AppData/Local/Microsoft/Windows/UsrClass.dat", emptyHive());
  const Made made = make(tree);
  EXPECT_EQ(made.version.major, 6u);
  EXPECT_EQ(made.version.minor, 1u);
  EXPECT_EQ(made.version.build, 7601u);
  EXPECT_TRUE(made.notices.empty()) << joined(made.notices);
}

// Without SOFTWARE the version is never 0.0: the kernel's file version when the copy has it,
// else the newest the profiles' layout allows.
TEST(ImagePlatform, WithoutTheSoftwareHiveTheVersionIsGuessedAndSaid) {
  struct Case {
    const char* what;
    const char* profile;
    bool kernel;
    std::uint32_t major, minor;
    const char* said;
  };
  for (const Case& c : {
           Case{"Users, no kernel", "Users/alice", false, 10, 0, "taken as 10.0, the newest"},
           Case{"Documents and Settings", "Documents and Settings/bob", false, 5, 1, "taken as 5.1, the profiles' layout being XP's"},
           Case{"a kernel", "Users/alice", true, 10, 0, "taken as 10.0 from the kernel's file version"},
       }) {
    SCOPED_TRACE(c.what);
    korvane::testing::TempFolder tree;
    tree.write(std::string(c.profile) + "/NTUSER.DAT", emptyHive());
    if (c.kernel) {
      KORVANE_REQUIRE_CORPUS();
      // A system file of Windows 10 1809 (10.0.17763) stands in for the kernel.
      tree.write("Windows/System32/ntoskrnl.exe",
                 korvane::testing::readFileBytes(korvane::testing::corpusRoot() / "pe" / "saferwall__pe" / "shimeng.dll"));
    } else {
      tree.write("Windows/System32/placeholder", std::string());
    }
    const Made made = make(tree);
    EXPECT_EQ(made.version.major, c.major);
    EXPECT_EQ(made.version.minor, c.minor);
    if (c.kernel) EXPECT_EQ(made.version.build, 17763u);
    const std::string said = joined(made.notices);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find("no SYSTEM hive: times are shown in UTC"), std::string::npos) << said;
    EXPECT_NE(said.find("no UsrClass.dat"), std::string::npos) << said;
    EXPECT_EQ(said.find("no NTUSER.DAT"), std::string::npos) << said;
    EXPECT_EQ(made.notices.size(), 3u) << said;
  }
}

}  // namespace
}  // namespace korvane::platform::image
