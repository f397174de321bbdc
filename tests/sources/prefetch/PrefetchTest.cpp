/*
 * Tests the prefetch collector against prefetch files built by hand and written into a temporary
 * image folder. prefetchFile lays out the uncompressed format for a given version, and collect()
 * installs an image platform with a known system volume and a decompressor before running
 * collectPrefetch. The Sink records, for each file reported, the executable's mapped path and its
 * run times. The tests cover run-time counts per format version, compressed files with good and
 * bad signatures, and the matching, path mapping and size limits applied to the referenced names.
 */
#include "sources/Prefetch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Platform.h"
#include "platform/image/ImageDecompressor.h"
#include "platform/image/ImagePlatform.h"
#include "platform/image/ImageSystem.h"
#include "testlib/TestFiles.h"
#include "testlib/XpressEncoder.h"

namespace korvane {
namespace {

// A minimal prefetch file of the layout the reader relies on.
std::vector<std::uint8_t> prefetchFile(std::uint32_t version, std::u16string exe, std::vector<std::u16string> names,
                                       std::vector<FileTime> runTimes) {
  // Versions below 23 use 20-byte metric entries with the name offset at +8; version 23 and later
  // use 32-byte entries with it at +12.
  const std::size_t entrySize = version < 23 ? 20 : 32, nameField = version < 23 ? 8 : 12;
  // The strings follow the metric entries directly: version 23 with two names gives strings =
  // 0x130 + 2 * 32 = 0x170.
  const std::size_t metrics = 0x130, strings = metrics + entrySize * names.size();
  std::vector<std::uint8_t> f(strings, 0);
  auto put32 = [&](std::size_t o, std::uint32_t v) { std::memcpy(&f[o], &v, 4); };
  auto put64 = [&](std::size_t o, std::uint64_t v) { std::memcpy(&f[o], &v, 8); };
  put32(0, version);
  std::memcpy(&f[4], "SCCA", 4);
  // Only the low byte of each UTF-16 character is stored, so the executable name must be ASCII,
  // and it is cut to 29 characters.
  for (std::size_t i = 0; i < exe.size() && i < 29; ++i) f[16 + 2 * i] = static_cast<std::uint8_t>(exe[i]);
  // Header fields: 84 holds the metrics offset, 88 the entry count and 100 the strings offset.
  put32(84, static_cast<std::uint32_t>(metrics));
  put32(88, static_cast<std::uint32_t>(names.size()));
  put32(100, static_cast<std::uint32_t>(strings));
  // Run times start at 120 for old versions and at 128 from version 23. Eight times at 128 end at
  // 192, still inside the zeroed area before 0x130.
  const std::size_t timeOffset = version < 23 ? 120 : 128;
  for (std::size_t i = 0; i < runTimes.size(); ++i) put64(timeOffset + 8 * i, runTimes[i]);
  std::uint32_t nameOffset = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Name offsets count from the start of the strings section. A name of n characters is stored
    // with its NUL, so the next offset grows by 2(n + 1).
    put32(metrics + i * entrySize + nameField, nameOffset);
    for (char16_t c : names[i] + u'\0') {
      f.push_back(static_cast<std::uint8_t>(c));
      f.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    nameOffset += static_cast<std::uint32_t>((names[i].size() + 1) * 2);
  }
  f.resize(f.size() + 16, 0);  // ranges must end before the end of the file
  return f;
}

struct Item {
  std::u16string path;
  std::vector<FileTime> times;
};

class Sink : public PrefetchSink {
 public:
  std::vector<Item> files;
  void onPrefetchFile(const platform::FindRecord&, const ReferencedFileRecord& exe, const PrefetchRunRecord& runs) override {
    Item item{exe.longPath, {}};
    // One stored time and formats without a count both come back as a single-element list built
    // from lastRunTime.
    if (runs.runTimeCount > 1) item.times.assign(runs.runTimes.begin(), runs.runTimes.begin() + runs.runTimeCount);
    else item.times = {runs.lastRunTime};
    files.push_back(item);
  }
};

class PrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An existing file is reported with the image's own capitalisation. A referenced file that is
    // absent, like the DLL in LONG.pf, keeps the upper-case mapped path.
    folder_.write("Windows/System32/NOTEPAD.EXE", "MZ");
    folder_.write("Windows/System32/aVeryLongExecutableName.exe", "MZ");
  }
  Sink collect() {
    std::string error;
    auto root = platform::image::ImageRoot::open(folder_.path(), u"", error);
    auto services = platform::image::makeImagePlatform(root, u"k");
    auto volumes = std::make_shared<platform::image::ImageVolumes>(root);
    // Both the device name and the serial a1b2c3d4 used by VOLUME.pf map to drive C; no other
    // volume is known.
    volumes->setSystemVolume(u"\\Device\\HarddiskVolume2", 0xA1B2C3D4);
    services.volumes = volumes;
    // Needed for the compressed files in CompressedFilesAndTheirSignature.
    services.decompressor = std::make_shared<platform::image::ImageDecompressor>();
    // The scope must stay alive while collectPrefetch runs; it is removed when collect returns.
    platform::ScopedPlatform scope(std::move(services));
    Sink sink;
    DriveTable drives;
    collectPrefetch(sink, u"C:\\Windows\\Prefetch", drives);
    return sink;
  }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    folder_.write("Windows/Prefetch/" + name, bytes);
  }
  korvane::testing::TempFolder folder_;
  const std::u16string notepad = u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NOTEPAD.EXE";
};

// Every T(n) has a nonzero upper 32-bit half, unlike the raw 0x1234 placed in E30.pf.
constexpr FileTime T(std::uint64_t n) { return 0x01D0000000000000ULL + n; }

TEST_F(PrefetchTest, RunTimesByVersion) {
  // The executable is the second name here, so matching does not stop at the first entry.
  write("A17.pf", prefetchFile(17, u"NOTEPAD.EXE", {u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NTDLL.DLL", notepad}, {T(1)}));
  write("B23.pf", prefetchFile(23, u"NOTEPAD.EXE", {notepad}, {T(2)}));
  write("C30.pf", prefetchFile(30, u"NOTEPAD.EXE", {notepad}, {T(8), T(7), T(6), T(5), T(4), T(3), T(2), T(1)}));
  write("D30.pf", prefetchFile(30, u"NOTEPAD.EXE", {notepad}, {T(9)}));
  write("E30.pf", prefetchFile(30, u"NOTEPAD.EXE", {notepad}, {T(9), T(8), 0x1234, T(6)}));
  const Sink sink = collect();
  ASSERT_EQ(sink.files.size(), 5u);
  for (const auto& file : sink.files) EXPECT_EQ(file.path, u"C:\\Windows\\System32\\NOTEPAD.EXE");
  EXPECT_EQ(sink.files[0].times, std::vector<FileTime>{T(1)});
  EXPECT_EQ(sink.files[1].times, std::vector<FileTime>{T(2)});
  EXPECT_EQ(sink.files[2].times.size(), 8u);
  EXPECT_EQ(sink.files[3].times, std::vector<FileTime>{T(9)});
  EXPECT_EQ(sink.files[4].times, (std::vector<FileTime>{T(9), T(8)}));  // counting stops at a zero upper half
}

// A signature byte changed by hand still leaves the file reported, but with an empty path.
TEST_F(PrefetchTest, CompressedFilesAndTheirSignature) {
  const auto plain = prefetchFile(30, u"NOTEPAD.EXE", {notepad}, {T(5)});
  auto compressed = korvane::testing::mamCompress(plain);
  write("MAM.pf", compressed);
  auto wrongFlag = compressed;
  wrongFlag[3] = 0x84;
  write("WRONG.pf", wrongFlag);
  const Sink sink = collect();
  ASSERT_EQ(sink.files.size(), 2u);
  EXPECT_EQ(sink.files[0].path, u"C:\\Windows\\System32\\NOTEPAD.EXE");
  EXPECT_EQ(sink.files[0].times, std::vector<FileTime>{T(5)});
  EXPECT_EQ(sink.files[1].path, u"");
}

TEST_F(PrefetchTest, MatchingMappingAndLimits) {
  // The executable's name is matched on 15 characters: an earlier name sharing them wins.
  write("LONG.pf", prefetchFile(23, u"AVERYLONGEXECUTABLENAME.EXE",
                                {u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\AVERYLONGEXECUTOTHER.DLL",
                                 u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\AVERYLONGEXECUTABLENAME.EXE"},
                                {T(1)}));
  // HARDDISKVOLUME9 is not a known volume, so the path comes back empty.
  write("MISSINGDRIVE.pf", prefetchFile(23, u"NOTEPAD.EXE", {u"\\DEVICE\\HARDDISKVOLUME9\\NOTEPAD.EXE"}, {T(1)}));
  write("VOLUME.pf", prefetchFile(23, u"NOTEPAD.EXE", {u"\\VOLUME{01d2a1b2c3d4e5f6-a1b2c3d4}\\WINDOWS\\SYSTEM32\\NOTEPAD.EXE"}, {T(1)}));
  // A zero serial is mapped as a network share instead of a local drive.
  write("ZEROSERIAL.pf", prefetchFile(23, u"NOTEPAD.EXE", {u"\\VOLUME{01d2a1b2c3d4e5f6-00000000}\\SHARE\\NOTEPAD.EXE"}, {T(1)}));
  // With 60 other names ahead of it, the executable is the 61st entry.
  std::vector<std::u16string> many(60, u"\\DEVICE\\HARDDISKVOLUME2\\OTHER.DLL");
  many.push_back(notepad);
  write("TOOMANY.pf", prefetchFile(23, u"NOTEPAD.EXE", many, {T(1)}));
  auto tiny = prefetchFile(23, u"NOTEPAD.EXE", {notepad}, {T(1)});
  // Cutting the file to 104 bytes leaves only part of the header.
  tiny.resize(104);
  write("TINY.pf", tiny);
  const Sink sink = collect();
  ASSERT_EQ(sink.files.size(), 6u);
  EXPECT_EQ(sink.files[0].path, u"C:\\WINDOWS\\SYSTEM32\\AVERYLONGEXECUTOTHER.DLL");  // missing file: the mapped path
  EXPECT_EQ(sink.files[1].path, u"");
  // Files come in the folder's order: TINY, TOOMANY, VOLUME, ZEROSERIAL.
  EXPECT_EQ(sink.files[2].path, u"");  // exactly 104 bytes
  EXPECT_EQ(sink.files[3].path, u"");  // 61 names: the executable lies past the 51 examined
  EXPECT_EQ(sink.files[4].path, u"C:\\Windows\\System32\\NOTEPAD.EXE");  // serial a1b2c3d4 is drive C
  EXPECT_EQ(sink.files[5].path, u"\\\\SHARE\\NOTEPAD.EXE");
}

}  // namespace
}  // namespace korvane
