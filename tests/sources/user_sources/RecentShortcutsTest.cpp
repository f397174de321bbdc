/*
 * Tests collectRecentShortcuts on an image whose one profile has a Recent folder of shortcuts
 * written with LnkWriter. Only shortcuts with a local file-system target, lying directly in
 * Recent, give records. A record's time comes from the shortcut file itself, except for a
 * dot-prefixed name, which keeps the times stored inside the shortcut.
 */
#include "sources/RecentShortcuts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/Platform.h"
#include "platform/image/ImagePlatform.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/LnkWriter.h"

namespace fs = std::filesystem;

namespace korvane {
namespace {

using namespace korvane::testing;

constexpr FileTime kTarget = 0x01D7100000000000ULL;  // the target's times stored in the shortcut

struct Recorder : RecentShortcutSink {
  std::vector<RecentShortcutRecord> records;
  void onRecentShortcut(const RecentShortcutRecord& record) override { records.push_back(record); }
};

TEST(RecentShortcuts, TargetsFromTheShortcutsTimesFromTheirFiles) {
  TempFolder image;
  // The writes create the System32 folder and alice's profile.
  image.write("Windows/System32/.keep", "");
  image.write("Users/alice/NTUSER.DAT", "");
  const std::string recent = "Users/alice/AppData/Roaming/Microsoft/Windows/Recent/";
  auto link = [](const std::u16string& target) {
    LnkFile file;
    file.writeTime = file.creationTime = file.accessTime = kTarget;
    file.local = LnkLocalTarget{std::string(target.begin(), target.end()), 3, 0x1234, "OS", ""};
    return writeLnk(file);
  };
  // The target no longer exists: the shortcut still names it.
  const auto deleted = image.write(recent + "gone.docx.lnk", link(u"C:\\Users\\alice\\gone.docx"));
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  // Moving the file's time 30 days back makes it differ from kTarget, which is checked below.
  fs::last_write_time(deleted, when);
  // A shortcut with no path gives no record.
  LnkFile virtualTarget;  // only a control-panel item: no file-system path
  virtualTarget.idList = LnkIdList{"{26EE0668-A00A-44D7-9371-BEB064C98683}", "", {}};
  image.write(recent + "control.lnk", writeLnk(virtualTarget));
  image.write(recent + ".hidden.lnk", link(u"C:\\secret.txt"));
  // A shortcut in a subfolder of Recent gives no record.
  image.write(recent + "Sub/inner.lnk", link(u"C:\\inner.txt"));
  // Content that is not a shortcut gives no record.
  image.write(recent + "notalink.lnk", "plain text");

  std::string error;
  platform::ScopedPlatform scope(
      platform::image::makeImagePlatform(platform::image::ImageRoot::open(image.path(), u"", error), u"k"));
  Recorder sink;
  collectRecentShortcuts(sink);
  // The two records come in this order: .hidden.lnk first, then gone.docx.lnk.
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].targetPath, u"C:\\secret.txt");
  EXPECT_EQ(sink.records[0].shortcutEntry.lastWriteTime, kTarget);  // a dot name keeps the target's time
  EXPECT_EQ(sink.records[1].targetPath, u"C:\\Users\\alice\\gone.docx");
  EXPECT_NE(sink.records[1].shortcutEntry.lastWriteTime, kTarget);
  EXPECT_EQ(sink.records[1].shortcutEntry.name, u"gone.docx.lnk");
}

}  // namespace
}  // namespace korvane
