// Real prefetch files of every Windows generation, read through an image the test builds around
// them: the system volume is learnt from the files themselves and every executable is found.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform.h"
#include "platform/image/ImageDecompressor.h"
#include "platform/image/ImagePlatform.h"
#include "sources/Prefetch.h"
#include "support/Text.h"
#include "testlib/TestFiles.h"

namespace fs = std::filesystem;

namespace korvane {
namespace {

struct Counter : PrefetchSink {
  int files = 0, mapped = 0, runs = 0;
  std::vector<std::u16string> paths;
  void onPrefetchFile(const platform::FindRecord&, const ReferencedFileRecord& exe, const PrefetchRunRecord& r) override {
    ++files;
    if (exe.longPath.empty()) return;
    ++mapped;
    runs += r.runTimeCount > 1 ? static_cast<int>(r.runTimeCount) : 1;
    paths.push_back(exe.longPath);
  }
};

TEST(PrefetchCorpus, EveryGenerationMapsItsExecutables) {
  KORVANE_REQUIRE_CORPUS();
  const fs::path base = korvane::testing::corpusRoot() / "prefetch" / "EricZimmerman__Prefetch";
  struct Case {
    const char* folder;
    int minimumMapped;
  };
  // Files whose executable lay on another volume (the DCODE samples ran from \DEVICE\HARDDISKVOLUME3)
  // and, in Win7, files of a second machine give no row.
  for (const Case c : {Case{"Vista", 4}, Case{"Win7", 4}, Case{"Win8x", 12}, Case{"Win2012", 5}, Case{"Win2012R2", 6},
                       Case{"Win10", 5}, Case{"XPPro", 7}, Case{"Win2k3", 5}}) {
    if (!fs::is_directory(base / c.folder)) continue;
    korvane::testing::TempFolder image;
    fs::create_directories(image.path() / "Windows" / "Prefetch");
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(base / c.folder)) {
      if (entry.path().extension() != ".pf") continue;
      fs::copy_file(entry.path(), image.path() / "Windows" / "Prefetch" / entry.path().filename());
      ++copied;
    }
    std::string error;
    auto root = platform::image::ImageRoot::open(image.path(), u"", error);
    ASSERT_TRUE(root) << error;
    platform::ScopedPlatform scope(platform::image::makeImagePlatform(root, u"korvane"));
    Counter sink;
    DriveTable drives;
    collectPrefetch(sink, u"C:\\Windows\\Prefetch", drives);
    EXPECT_EQ(sink.files, copied) << c.folder;
    EXPECT_GE(sink.mapped, c.minimumMapped) << c.folder;
    for (const auto& path : sink.paths) EXPECT_TRUE(startsWithNoCase(path, u"C:\\")) << toUtf8(path);
  }
}

}  // namespace
}  // namespace korvane
