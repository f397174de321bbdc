// The registry and file sources over a small offline installation built by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/Text.h"
#include "platform/Platform.h"
#include "platform/image/ImagePlatform.h"
#include "sources/CrashDumps.h"
#include "sources/DialogHistory.h"
#include "sources/ShellBags.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/HiveWriter.h"
#include "testlib/writers/IdListWriter.h"

namespace korvane {
namespace {

using korvane::testing::HiveWriter;
namespace items = korvane::testing::idlist;

// Base time for the test's keys; each key adds a small distinct offset, so an expected time shows
// which key a record came from.
constexpr FileTime kTime = 0x01D7000000000000ULL;
constexpr const char* kCloudDrive = "{E31EA727-12ED-4702-820C-4B6445F28E1A}";

// Packs each number as four little-endian bytes, e.g. {0xFFFFFFFF} gives FF FF FF FF and {0, 1, 2,
// 3, 4} gives 20 bytes, the form the MRUListEx values below take.
std::vector<std::uint8_t> le32(std::vector<std::uint32_t> numbers) {
  std::vector<std::uint8_t> bytes;
  for (auto n : numbers)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  return bytes;
}

// A 20-byte item that holds the drive letter followed by ":\\"; the test expects it to read back
// as "C:\\".
std::vector<std::uint8_t> driveItem(char letter) {
  return {20, 0, 0x2F, static_cast<std::uint8_t>(letter), ':', '\\', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

class UserSourcesTest : public ::testing::Test {
 protected:
  // Writes four hives into the temporary installation before each test: SOFTWARE, SYSTEM, the
  // user's NTUSER.DAT and the user's UsrClass.dat. install() can only open them once they are
  // written.
  void SetUp() override {
    HiveWriter software;
    software.root().key(u"Microsoft\\Windows NT\\CurrentVersion").string(u"CurrentVersion", u"6.1");
    folder_.write("Windows/System32/config/SOFTWARE", software.build());

    HiveWriter system;
    // Current = 1 selects ControlSet001, which is where the MinidumpDir value below is stored.
    system.root().key(u"Select").dword(u"Current", 1);
    system.root().key(u"ControlSet001\\Control\\CrashControl").string(u"MinidumpDir", u"%SystemRoot%\\Dumps", 2);
    folder_.write("Windows/System32/config/SYSTEM", system.build());

    HiveWriter user;
    auto& mru = user.root().key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU");
    // MRUList "ba" puts "b" first, so the newest "txt" entry is C:\new.txt, not C:\old.txt.
    mru.key(u"txt").lastWritten(kTime + 1).string(u"MRUList", u"ba").string(u"a", u"C:\\old.txt").string(u"b", u"C:\\new.txt");
    mru.key(u"doc").lastWritten(kTime + 2).string(u"MRUList", u"z");  // names a missing value
    auto& pidl = user.root().key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU");
    // This list holds only the end marker 0xFFFFFFFF, so it names no entry; the "short" list below
    // is 2 bytes, shorter than one 4-byte entry.
    pidl.key(u"empty").value(u"MRUListEx", 3, le32({0xFFFFFFFFu}));
    pidl.key(u"short").value(u"MRUListEx", 3, {1, 0});

    // The user's own folder value that the Downloads item resolves through; it gives the expected
    // path C:\Users\alice\Fetched.
    user.root()
        .key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders")
        .string(u"{374DE290-123F-4565-9164-39C4925E467B}", u"%USERPROFILE%\\Fetched", 2);

    auto& shell = user.root().key(u"Software\\Microsoft\\Windows\\Shell");
    auto& bagMru = shell.key(u"BagMRU");
    // The five top-level items, in MRUListEx order 0 to 4: drive C, an item of an unknown class,
    // the users' root, a desktop file entry and the cloud drive root.
    bagMru.value(u"0", 3, driveItem('C'))
        .value(u"1", 3, {4, 0, 0x99, 0})
        .value(u"2", 3, items::rootItem(items::kUsersFiles))
        .value(u"3", 3, items::fileEntryItem("TOPLEV~1", u"Top level", 9))
        .value(u"4", 3, items::rootItem(kCloudDrive))
        .value(u"MRUListEx", 3, le32({0, 1, 2, 3, 4}));
    // Key "4" has NodeSlot 10, and no Bags\10 key exists, so the cloud root gives no row; only its
    // child "Shared" (slot 11, Mode 1) is listed.
    bagMru.key(u"4").dword(u"NodeSlot", 10).value(u"0", 3, items::fileEntryItem("SHARED", u"Shared", 9));
    bagMru.key(u"4\\0").lastWritten(kTime + 17).dword(u"NodeSlot", 11);
    shell.key(u"Bags\\11\\Shell").dword(u"Mode", 1);
    // Slot 1 leads to Bags\1, whose Mode 4 becomes the "C:\\" row; lastWritten kTime + 10 becomes
    // that row's nodeTime.
    bagMru.key(u"0").lastWritten(kTime + 10).dword(u"NodeSlot", 1).value(u"0", 3, items::fileEntryItem("PROJEC~1", u"Projects", 8));
    bagMru.key(u"0\\0").lastWritten(kTime + 11).dword(u"NodeSlot", 2)
        .value(u"0", 3, items::fileEntryItem("LONG~1", std::u16string(250, u'x'), 8));
    bagMru.key(u"0\\0\\0").lastWritten(kTime + 12).dword(u"NodeSlot", 3);
    // "Orphan" sits below the item of unknown class, so neither it nor its slot-5 child (Mode 6)
    // appears in the expected rows.
    bagMru.key(u"1").dword(u"NodeSlot", 4).value(u"0", 3, items::fileEntryItem("ORPHAN", u"Orphan", 8));
    bagMru.key(u"1\\0").lastWritten(kTime + 13).dword(u"NodeSlot", 5);
    bagMru.key(u"2").dword(u"NodeSlot", 6).value(u"0", 3, items::propertyViewItem(items::kDownloads));
    bagMru.key(u"2\\0").lastWritten(kTime + 14).dword(u"NodeSlot", 7).value(u"0", 3, items::delegateItem("SETUPS~1", u"Setups"));
    bagMru.key(u"2\\0\\0").lastWritten(kTime + 15).dword(u"NodeSlot", 8);
    bagMru.key(u"3").lastWritten(kTime + 16).dword(u"NodeSlot", 9);
    shell.key(u"Bags\\1\\Shell\\{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}").dword(u"Mode", 4);
    shell.key(u"Bags\\2\\Shell").dword(u"Mode", 0);   // no view stored: no item, children still walked
    shell.key(u"Bags\\3\\Shell").dword(u"Mode", 1);
    shell.key(u"Bags\\5\\Shell").dword(u"Mode", 6);
    shell.key(u"Bags\\6\\Shell").dword(u"Mode", 3);
    // Windows 7 and later: the view kept under the folder's own type only.
    shell.key(u"Bags\\7\\Shell\\{7D49D726-3C21-4F05-99AA-FDC2C9474656}").dword(u"Mode", 5);
    // The generic type's Mode comes first; a zero Mode there gives way to the key's own.
    shell.key(u"Bags\\8\\Shell").dword(u"Mode", 2);
    // Bags\8 traced: the generic Shell Mode is 2, so the "Setups" row gets 2 and neither typed
    // subkey is used.
    shell.key(u"Bags\\8\\Shell\\{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}").dword(u"Mode", 0);
    shell.key(u"Bags\\8\\Shell\\{7D49D726-3C21-4F05-99AA-FDC2C9474656}").dword(u"Mode", 5);
    // Bags\9 has both typed subkeys; the expected Mode 6 for "Top level" shows the {5C4F...}
    // subkey is taken before {7D49...}.
    shell.key(u"Bags\\9\\Shell\\{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}").dword(u"Mode", 6);
    shell.key(u"Bags\\9\\Shell\\{7D49D726-3C21-4F05-99AA-FDC2C9474656}").dword(u"Mode", 5);
    folder_.write("Users/alice/NTUSER.DAT", user.build());

    // A cloud drive's root in the navigation pane: a shell extension whose registration names
    // its folder.
    HiveWriter classes;
    classes.root()
        .key(u"CLSID\\" + std::u16string(u"{E31EA727-12ED-4702-820C-4B6445F28E1A}") + u"\\Instance\\InitPropertyBag")
        .string(u"TargetFolderPath", u"%USERPROFILE%\\Dropbox", 2);
    folder_.write("Users/alice/AppData/Local/Microsoft/Windows/UsrClass.dat", classes.build());
  }

  // Opens the written folder as an offline image and installs it as the platform for as long as
  // the returned scope lives; a failed open is reported with its error text.
  platform::ScopedPlatform install() {
    std::string error;
    auto root = platform::image::ImageRoot::open(folder_.path(), u"", error);
    EXPECT_TRUE(root) << error;
    return platform::ScopedPlatform(platform::image::makeImagePlatform(root, u"korvane"));
  }

  korvane::testing::TempFolder folder_;
};

struct DialogRecorder : DialogMruSink {
  std::vector<DialogMruRecord> records;
  void onDialogMru(const DialogMruRecord& record) override { records.push_back(record); }
};

// Each extension key gives one record, its newest entry; the time is the key's last-written time.
TEST_F(UserSourcesTest, DialogHistoryTakesTheNewestEntryPerExtension) {
  auto scope = install();
  DialogRecorder sink;
  collectOpenSaveMru(sink);
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].path, u"");  // "doc": its newest letter names no value
  EXPECT_EQ(sink.records[0].time, kTime + 2);
  EXPECT_EQ(sink.records[1].path, u"C:\\new.txt");
  EXPECT_EQ(sink.records[1].time, kTime + 1);
  DialogRecorder pidlSink;
  collectOpenSavePidlMru(pidlSink);
  EXPECT_TRUE(pidlSink.records.empty());  // only an end marker, and a list shorter than 4 bytes
}

struct BagRecorder : ShellBagSink {
  std::vector<ShellBagRecord> records;
  void onShellBag(const ShellBagRecord& record) override { records.push_back(record); }
};

// The expected rows follow a depth-first walk in MRUListEx order; each path joins the names of the
// items from the top-level value down to the node.
TEST_F(UserSourcesTest, ShellBagsRebuildFolderPaths) {
  auto scope = install();
  BagRecorder sink;
  collectShellBags(sink);
  std::vector<std::pair<std::u16string, std::uint32_t>> seen;
  // Only the path and the view mode are compared; a row's time is checked once, below.
  for (const auto& r : sink.records) seen.emplace_back(r.folderPath, r.viewMode);
  const std::u16string longPath = u"C:\\Projects\\" + std::u16string(250, u'x');
  const std::vector<std::pair<std::u16string, std::uint32_t>> expected = {
      {u"C:\\", 4},
      {u"C:\\Projects", 0},
      {longPath.substr(0, 259), 1},  // a long name is joined like any other; the row keeps 259 characters
      // Below an item of an unknown class nothing has a path: "Orphan" is not listed.
      {u"C:\\Users\\alice", 3},                     // the user's folder (root item)
      {u"C:\\Users\\alice\\Fetched", 5},            // Downloads, through the user's own folder value
      {u"C:\\Users\\alice\\Fetched\\Setups", 2},   // a delegate item below it
      {u"C:\\Users\\alice\\Desktop\\Top level", 6},  // an item of the desktop itself
      {u"C:\\Users\\alice\\Dropbox\\Shared", 1},       // below a cloud drive's root
  };
  EXPECT_EQ(seen, expected);
  // The first row is key "0", written at kTime + 10.
  EXPECT_EQ(sink.records[0].nodeTime, kTime + 10);

  // The items carry their own layout: without a SOFTWARE hive (6.1 there, a guessed 10.0 here)
  // the same rows.
  std::filesystem::remove(folder_.path() / "Windows/System32/config/SOFTWARE");
  // A second scope opened while the first still lives; systemVersion then reports major 10 because
  // no SOFTWARE hive remains to read.
  auto bare = install();
  EXPECT_EQ(systemVersion().major, 10u);
  BagRecorder again;
  collectShellBags(again);
  std::vector<std::pair<std::u16string, std::uint32_t>> seenAgain;
  for (const auto& r : again.records) seenAgain.emplace_back(r.folderPath, r.viewMode);
  EXPECT_EQ(seenAgain, expected);
}

TEST_F(UserSourcesTest, CrashDumpsFolderHeadersAndText) {
  auto scope = install();
  // MinidumpDir expands to C:\Windows\Dumps; while that folder does not exist, the default
  // minidump folder is returned.
  EXPECT_EQ(minidumpFolder(), u"C:\\Windows\\minidump");  // the configured folder does not exist
  folder_.write("Windows/Dumps/.keep", "");
  EXPECT_EQ(minidumpFolder(), u"C:\\Windows\\Dumps");

  // The 4097-byte 32-bit dump is read, while the 4096-byte copy below is refused.
  std::vector<std::uint8_t> dump32(4097, 0), dump64(8192, 0);
  std::memcpy(dump32.data(), "PAGEDUMP", 8);
  const auto put32 = [](std::vector<std::uint8_t>& d, std::size_t o, std::uint32_t v) { std::memcpy(&d[o], &v, 4); };
  // Offset 40 holds the stop code and offsets 44 to 56 hold the four parameters; the formatted
  // text shows them as 0x0000000a (0x00001234 0x00000002 0x00000000 0xffffffff).
  put32(dump32, 40, 0xA);
  put32(dump32, 44, 0x1234), put32(dump32, 48, 2), put32(dump32, 52, 0), put32(dump32, 56, 0xFFFFFFFF);
  std::memcpy(dump64.data(), "PAGEDU64", 8);
  // In the 64-bit layout the stop code is at 56 and each parameter is 8 bytes; the halves 0x5 at
  // 64 and 0xFFFFF800 at 68 print as fffff800`00000005.
  put32(dump64, 56, 0x1000008E);
  put32(dump64, 64, 0x5), put32(dump64, 68, 0xFFFFF800);
  folder_.write("Windows/Dumps/a.dmp", dump32);
  folder_.write("Windows/Dumps/b.dmp", dump64);
  auto tooShort = dump32;
  tooShort.resize(4096);
  folder_.write("Windows/Dumps/c.dmp", tooShort);

  DumpSummary summary;
  ASSERT_TRUE(readDumpSummary(summary, u"C:\\Windows\\Dumps\\a.dmp"));
  EXPECT_EQ(formatDumpInfo(summary),
            u"IRQL_NOT_LESS_OR_EQUAL   0x0000000a (0x00001234 0x00000002 0x00000000 0xffffffff)");
  ASSERT_TRUE(readDumpSummary(summary, u"C:\\Windows\\Dumps\\b.dmp"));
  EXPECT_EQ(formatDumpInfo(summary), u"KERNEL_MODE_EXCEPTION_NOT_HANDLED   0x1000008e (fffff800`00000005 "
                                     u"00000000`00000000 00000000`00000000 00000000`00000000)");
  // c.dmp is one byte shorter than a.dmp, and that alone makes the read fail.
  EXPECT_FALSE(readDumpSummary(summary, u"C:\\Windows\\Dumps\\c.dmp"));
  summary = DumpSummary{};
  summary.stopCode = 0x124;
  // A stop code with no known name: the name part is empty, so the text starts with the three
  // separating spaces.
  summary.layout = 1;
  EXPECT_EQ(formatDumpInfo(summary).substr(0, 13), u"   0x00000124");
  EXPECT_EQ(bugCheckName(0x108), "THIRD_PARTY_FILE_SYSTEM_FAILURE");
  EXPECT_EQ(bugCheckName(0x40010002), "HARDWARE_PROFILE_DOCKED_STRING");
  // 0x133 has no name in the table, so the lookup returns nothing rather than a string.
  EXPECT_FALSE(bugCheckName(0x133));
}

// The corpus holds user-mode minidumps ("MDMP", as Windows Error Reporting writes them), some of
// them damaged: none is a stop error's dump, so none gives a Blue Screen.
TEST_F(UserSourcesTest, UserModeMinidumpsOfTheCorpusAreNoBlueScreens) {
  // Skips the test when the corpus is not available.
  KORVANE_REQUIRE_CORPUS();
  auto scope = install();
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(korvane::testing::corpusRoot() / "dump")) {
    if (!entry.is_regular_file()) continue;
    // Each corpus file is copied under a numbered name into the dump folder, so it can be read
    // through the image's C:\Windows\Dumps path.
    const std::string name = std::to_string(files++) + ".dmp";
    folder_.write("Windows/Dumps/" + name, korvane::testing::readFileBytes(entry.path()));
    DumpSummary summary;
    EXPECT_FALSE(readDumpSummary(summary, u"C:\\Windows\\Dumps\\" + fromUtf8(name))) << entry.path();
  }
  // The corpus's dump folder is expected to hold exactly five files.
  EXPECT_EQ(files, 5);
}

}  // namespace
}  // namespace korvane
