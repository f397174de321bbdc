/*
 * Checks the path helpers. Under a stub SystemInfo that can claim to run emulated,
 * nativeSystemFolder switches to Sysnative and programFolder drops the file name. The name and
 * folder splitters handle both separators and bare names.
 */
#include "support/Paths.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace korvane {
namespace {

// Only wow64_ varies between instances. Every folder is fixed so that results can be compared
// exactly.
class Wow64System final : public platform::SystemInfo {
 public:
  explicit Wow64System(bool wow64) : wow64_(wow64) {}
  std::u16string windowsFolder() override { return u"C:\\Windows"; }
  std::u16string systemFolder() override { return u"C:\\Windows\\system32"; }
  bool isWow64Process() override { return wow64_; }
  std::u16string programPath() override { return u"C:\\Tools\\korvane.exe"; }
  std::u16string tempFolder() override { return u"C:\\Temp\\"; }
  platform::OsVersion osVersion() override { return {}; }
  std::u16string expandEnvironmentStrings(std::u16string_view text) override { return std::u16string(text); }

 private:
  bool wow64_;
};

TEST(Paths, NativeSystemFolderUnderEmulation) {
  {
    platform::ScopedPlatform scope({.system = std::make_shared<Wow64System>(true)});
    EXPECT_EQ(nativeSystemFolder(), u"C:\\Windows\\Sysnative");
    EXPECT_EQ(programFolder(), u"C:\\Tools");
  }
  platform::ScopedPlatform scope({.system = std::make_shared<Wow64System>(false)});
  EXPECT_EQ(nativeSystemFolder(), u"C:\\Windows\\system32");
}

TEST(Paths, Parts) {
  EXPECT_EQ(fileNamePart(u"C:\\a\\b.txt"), u"b.txt");
  EXPECT_EQ(fileNamePart(u"dir/sub/file.lnk"), u"file.lnk");
  EXPECT_EQ(fileNamePart(u"plain"), u"plain");
  EXPECT_EQ(folderPart(u"C:\\a\\b.txt"), u"C:\\a");
  // A bare name has no folder part, so the result is empty.
  EXPECT_EQ(folderPart(u"b.txt"), u"");
  std::u16string name = u"Action Time";
  replaceWithUnderscore(name, u' ');
  EXPECT_EQ(name, u"Action_Time");
}

}  // namespace
}  // namespace korvane
