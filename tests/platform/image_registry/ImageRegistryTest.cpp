/*
 * Tests a registry read from the hive files of an installation. Installation writes four hives
 * with HiveWriter into a temporary folder, and ImageRegistry is built either from their paths or
 * from an opened image root. The open, openError, stringValue and subkeyNames helpers wrap the
 * Windows-style calls, which report results as win_error codes and fill outputs the caller owns.
 * The tests cover how roots map to hives, the CurrentControlSet alias, the merged classes root and
 * the size and buffer rules of queries and enumeration. They also cover missing or invalid hives,
 * key lifetime, finding hives under an image root and replaying dirty hives.
 */
#include "platform/image/ImageRegistry.h"

#include <gtest/gtest.h>

#include "base/Types.h"
#include "testlib/writers/HiveWriter.h"
#include "testlib/TestFiles.h"

namespace korvane::platform::image {
namespace {

using testing::HiveWriter;
using Root = RegistryRoot;

constexpr std::uint32_t read = registry_access::read;

// Records a test failure naming the path when the open fails; the returned pointer is then empty.
std::unique_ptr<RegistryKey> open(Registry& registry, Root root, std::u16string_view path) {
  std::unique_ptr<RegistryKey> key;
  EXPECT_EQ(registry.openKey(root, path, read, key), win_error::success) << std::string(path.begin(), path.end());
  return key;
}

// Returns only the code, for cases where a failure is the expected result.
std::uint32_t openError(Registry& registry, Root root, std::u16string_view path) {
  std::unique_ptr<RegistryKey> key;
  return registry.openKey(root, path, read, key);
}

// Reads up to 512 bytes as UTF-16LE text and strips trailing zeros so a stored terminator does not
// show. Any failed query, including a value larger than the buffer, comes back as "<missing>".
std::u16string stringValue(RegistryKey& key, std::u16string_view name) {
  std::uint8_t buffer[512];
  std::uint32_t size = sizeof buffer;
  if (key.queryValue(name, nullptr, buffer, size) != win_error::success) return u"<missing>";
  std::u16string text;
  for (std::uint32_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

// Enumerates from index 0 until the first code other than success, with room for 256 characters
// per name, so a longer name would end the list early.
std::vector<std::u16string> subkeyNames(RegistryKey& key) {
  std::vector<std::u16string> names;
  std::u16string name;
  for (std::uint32_t i = 0; key.enumSubkey(i, name, 256) == win_error::success; ++i) names.push_back(name);
  return names;
}

// A small installation: SOFTWARE, SYSTEM with two control sets, the user's two hives.
struct Installation {
  // files holds paths written into folder, so both live exactly as long as the Installation.
  testing::TempFolder folder;
  RegistryHiveFiles files;

  Installation() {
    HiveWriter software;
    software.root().key(u"Microsoft\\Windows\\CurrentVersion").string(u"ProgramFilesDir", u"C:\\Program Files");
    software.root().key(u"Classes\\.txt").string(u"", u"txtfile").string(u"Content Type", u"text/plain");
    software.root().key(u"Classes\\txtfile\\shell");
    // Both also exists in the user's classes hive, with a different default value and a child key.
    // OnlyMachine exists only here, so the merge rules can be told apart.
    software.root().key(u"Classes\\Both").string(u"", u"machine").string(u"OnlyMachine", u"m");
    HiveWriter system;
    // Select\Current = 2 makes CurrentControlSet mean ControlSet002; ControlSet001 holds "old", so
    // a wrong choice shows.
    system.root().key(u"Select").dword(u"Current", 2).dword(u"Default", 2);
    system.root().key(u"ControlSet001\\Control\\CrashControl").string(u"DumpFile", u"old");
    system.root().key(u"ControlSet002\\Control\\CrashControl").string(u"DumpFile", u"current");
    HiveWriter user;
    user.root().key(u"Software\\Microsoft\\Windows").lastWritten(0x01D0000000000001);
    user.root().key(u"Environment").string(u"TEMP", u"%USERPROFILE%\\Temp");
    HiveWriter classes;
    classes.root().key(u"Local Settings\\Software\\Microsoft\\Windows\\Shell\\BagMRU").dword(u"NodeSlot", 1);
    classes.root().key(u"Both").string(u"", u"user").lastWritten(0x01D0000000000002);
    classes.root().key(u"Both\\UserChild");
    classes.root().key(u".zzz");
    files.software = folder.write("config/SOFTWARE", software.build());
    files.system = folder.write("config/SYSTEM", system.build());
    files.user = folder.write("profile/NTUSER.DAT", user.build());
    files.userClasses = folder.write("profile/UsrClass.dat", classes.build());
  }
};

TEST(ImageRegistry, EachRootReadsItsHive) {
  Installation image;
  ImageRegistry registry(image.files);

  // Under LocalMachine, the first path component picks the hive and the rest is a path inside it.
  EXPECT_EQ(stringValue(*open(registry, Root::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                        u"ProgramFilesDir"),
            u"C:\\Program Files");
  // The same lookup in mixed case: key names and value names both match ignoring case.
  EXPECT_EQ(stringValue(*open(registry, Root::LocalMachine, u"software\\microsoft\\WINDOWS\\currentversion"),
                        u"programfilesdir"),
            u"C:\\Program Files");
  // Resolves through Select\Current = 2 to ControlSet002, so the answer is "current", not "old".
  EXPECT_EQ(stringValue(*open(registry, Root::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\CrashControl"),
                        u"DumpFile"),
            u"current");
  EXPECT_EQ(stringValue(*open(registry, Root::CurrentUser, u"Environment"), u"TEMP"), u"%USERPROFILE%\\Temp");
  // The LocalMachine root lists one subkey per hive present, here SOFTWARE and SYSTEM.
  EXPECT_EQ(subkeyNames(*open(registry, Root::LocalMachine, u"")), (std::vector<std::u16string>{u"SOFTWARE", u"SYSTEM"}));

  // HKCU\Software\Classes is the user's classes hive, not a key of NTUSER.DAT.
  auto bag = open(registry, Root::CurrentUser, u"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\BagMRU");
  ASSERT_TRUE(bag);
  // size carries the buffer room in and the byte count out; type 4 is REG_DWORD.
  std::uint32_t slot = 0, size = 4, type = 0;
  EXPECT_EQ(bag->queryValue(u"NodeSlot", &type, reinterpret_cast<std::uint8_t*>(&slot), size), win_error::success);
  EXPECT_EQ(slot, 1u);
  EXPECT_EQ(type, 4u);
  // ... also when reached step by step.
  auto software = open(registry, Root::CurrentUser, u"Software");
  std::unique_ptr<RegistryKey> classes;
  ASSERT_EQ(software->openSubkey(u"Classes", read, classes), win_error::success);
  // This listing comes from UsrClass.dat, in name order ignoring case.
  EXPECT_EQ(subkeyNames(*classes), (std::vector<std::u16string>{u".zzz", u"Both", u"Local Settings"}));
  // Classes can be opened from Software but is not listed among its subkeys; only NTUSER.DAT's own
  // Microsoft key is.
  EXPECT_EQ(subkeyNames(*software), (std::vector<std::u16string>{u"Microsoft"}));

  // CurrentControlSet also below an open SYSTEM key.
  auto systemRoot = open(registry, Root::LocalMachine, u"SYSTEM");
  std::unique_ptr<RegistryKey> crash;
  // The alias also works in lower case and as the first step of a path relative to an open key.
  ASSERT_EQ(systemRoot->openSubkey(u"currentcontrolset\\control\\crashcontrol", read, crash), win_error::success);
  EXPECT_EQ(stringValue(*crash, u"DumpFile"), u"current");
  // Only at the top of SYSTEM.
  EXPECT_EQ(openError(registry, Root::LocalMachine, u"SYSTEM\\Select\\CurrentControlSet"), win_error::fileNotFound);
  EXPECT_EQ(openError(registry, Root::LocalMachine, u"SOFTWARE\\CurrentControlSet"), win_error::fileNotFound);
}

TEST(ImageRegistry, ClassesRootMergesTheUsersClassesOverTheMachines) {
  Installation image;
  ImageRegistry registry(image.files);
  EXPECT_EQ(stringValue(*open(registry, Root::ClassesRoot, u".txt"), u""), u"txtfile");    // machine only
  EXPECT_EQ(openError(registry, Root::ClassesRoot, u".zzz"), win_error::success);          // user only
  // A machine key two levels deep is still found through the merged root.
  EXPECT_EQ(openError(registry, Root::ClassesRoot, u"txtfile\\shell"), win_error::success);
  EXPECT_EQ(openError(registry, Root::ClassesRoot, u".none"), win_error::fileNotFound);

  // A key in both: the user's values and time, the sub-keys of both.
  auto both = open(registry, Root::ClassesRoot, u"both");
  // Looked up as lower-case "both"; the user's default value wins over the machine's "machine".
  EXPECT_EQ(stringValue(*both, u""), u"user");
  // Values are not merged, so the machine-only value is absent.
  EXPECT_EQ(stringValue(*both, u"OnlyMachine"), u"<missing>");
  FileTime time = 0;
  EXPECT_EQ(both->lastWriteTime(time), win_error::success);
  EXPECT_EQ(time, 0x01D0000000000002u);
  // The machine's Both has no subkeys here, so only the user's child appears.
  EXPECT_EQ(subkeyNames(*both), (std::vector<std::u16string>{u"UserChild"}));
  // The merged root lists each name once, Both included, sorted ignoring case across both hives.
  EXPECT_EQ(subkeyNames(*open(registry, Root::ClassesRoot, u"")),
            (std::vector<std::u16string>{u".txt", u".zzz", u"Both", u"Local Settings", u"txtfile"}));
}

TEST(ImageRegistry, EnumerationAndQueryFollowTheWindowsCalls) {
  HiveWriter writer;
  auto& key = writer.root().key(u"Software\\Test");
  key.key(u"Short");
  key.key(u"AVeryLongSubkeyName");
  // Three values: a string, a type 3 (REG_BINARY) value with no data, and a DWORD 5 as the default
  // value named by the empty string.
  key.string(u"Text", u"hello").value(u"Empty", 3, {}).dword(u"", 5);
  testing::TempFolder folder;
  ImageRegistry registry(RegistryHiveFiles{{}, {}, folder.write("NTUSER.DAT", writer.build()), {}});
  auto test = open(registry, Root::CurrentUser, u"Software\\Test");

  std::u16string name = u"unchanged";
  // The room counts the terminator, so a 19-character name needs 20. On moreData the name is left
  // as it was.
  EXPECT_EQ(test->enumSubkey(0, name, 19), win_error::moreData);  // 19 characters need room for 20
  EXPECT_EQ(name, u"unchanged");
  // Subkeys come in name order, so AVeryLongSubkeyName comes before Short.
  EXPECT_EQ(test->enumSubkey(0, name, 20), win_error::success);
  EXPECT_EQ(name, u"AVeryLongSubkeyName");
  // Five characters plus the terminator fit exactly in 6.
  EXPECT_EQ(test->enumSubkey(1, name, 6), win_error::success);
  EXPECT_EQ(name, u"Short");
  EXPECT_EQ(test->enumSubkey(2, name, 256), win_error::noMoreItems);

  std::vector<std::u16string> values;
  // Values, unlike subkeys, come in the order they were written, not sorted by name.
  for (std::uint32_t i = 0; test->enumValue(i, name) == win_error::success; ++i) values.push_back(name);
  EXPECT_EQ(values, (std::vector<std::u16string>{u"Text", u"Empty", u""}));

  std::uint32_t type = 0, size = 0;
  // A null buffer asks for the size only. "hello" is 5 UTF-16 units plus a terminator, 6 × 2 = 12
  // bytes, and type 1 is REG_SZ.
  EXPECT_EQ(test->queryValue(u"text", &type, nullptr, size), win_error::success);  // size only
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(type, 1u);
  std::uint8_t small[4];
  size = sizeof small;
  // With only 4 bytes of room the call fails with moreData but still sets size to the 12 bytes
  // needed.
  EXPECT_EQ(test->queryValue(u"Text", &type, small, size), win_error::moreData);
  EXPECT_EQ(size, 12u);
  std::uint8_t room[12];
  size = sizeof room;
  // A null type pointer is accepted.
  EXPECT_EQ(test->queryValue(u"Text", nullptr, room, size), win_error::success);
  EXPECT_EQ(room[0], 'h');
  size = sizeof room;
  EXPECT_EQ(test->queryValue(u"Empty", &type, room, size), win_error::success);
  // A value with no data succeeds and sets size to 0.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(type, 3u);
  size = sizeof room;
  EXPECT_EQ(test->queryValue(u"", &type, room, size), win_error::success);  // the default value
  // The DWORD is stored little-endian, so its low byte 5 comes first.
  EXPECT_EQ(room[0], 5);
  // size still holds the previous call's output; a missing name is fileNotFound whatever the
  // buffer.
  EXPECT_EQ(test->queryValue(u"Missing", &type, room, size), win_error::fileNotFound);
}

TEST(ImageRegistry, MissingHivesAreNotFound) {
  // With no hive files every root, Users included, reports fileNotFound, and the CurrentControlSet
  // alias does not produce a SYSTEM hive.
  ImageRegistry registry(RegistryHiveFiles{});
  EXPECT_EQ(openError(registry, Root::LocalMachine, u"SOFTWARE"), win_error::fileNotFound);
  EXPECT_EQ(openError(registry, Root::LocalMachine, u"SYSTEM\\CurrentControlSet"), win_error::fileNotFound);
  EXPECT_EQ(openError(registry, Root::CurrentUser, u"Software"), win_error::fileNotFound);
  EXPECT_EQ(openError(registry, Root::ClassesRoot, u".txt"), win_error::fileNotFound);
  EXPECT_EQ(openError(registry, Root::Users, u".DEFAULT"), win_error::fileNotFound);

  // A file that is not a hive counts as missing.
  testing::TempFolder folder;
  ImageRegistry broken(RegistryHiveFiles{folder.write("SOFTWARE", std::string("not a hive")), {}, {}, {}});
  EXPECT_EQ(openError(broken, Root::LocalMachine, u"SOFTWARE"), win_error::fileNotFound);
  // The LocalMachine root itself still opens but lists nothing, because the only hive given was
  // rejected.
  auto machine = open(broken, Root::LocalMachine, u"");
  EXPECT_EQ(subkeyNames(*machine), std::vector<std::u16string>{});
}

// A key must still read correctly after the registry that opened it is destroyed.
TEST(ImageRegistry, KeysOutliveTheRegistry) {
  Installation image;
  std::unique_ptr<RegistryKey> key;
  {
    ImageRegistry registry(image.files);
    key = open(registry, Root::CurrentUser, u"Environment");
  }
  EXPECT_EQ(stringValue(*key, u"TEMP"), u"%USERPROFILE%\\Temp");
}

TEST(ImageRegistry, HivesAreFoundUnderTheImageRoot) {
  // Runs once per profile layout. The files are written in lower or mixed case, so finding them
  // must ignore case.
  for (const char* layout : {"vista", "xp"}) {
    SCOPED_TRACE(layout);
    const bool xp = std::string(layout) == "xp";
    testing::TempFolder folder;
    HiveWriter software, user, classes;
    software.root().key(u"Microsoft").string(u"Where", u"software");
    user.root().key(u"Software").string(u"Where", u"ntuser");
    classes.root().key(u"CLSID").string(u"Where", u"usrclass");
    folder.write("WINDOWS/system32/config/software", software.build());
    const std::string profile = xp ? "Documents and Settings/bob/" : "Users/bob/";
    folder.write(profile + "ntuser.dat", user.build());
    folder.write(profile + (xp ? "Local Settings/Application Data/Microsoft/Windows/UsrClass.dat"
                               : "AppData/Local/Microsoft/Windows/UsrClass.dat"),
                 classes.build());
    std::string error;
    const auto root = ImageRoot::open(folder.path(), u"", error);
    ASSERT_TRUE(root) << error;

    // No SYSTEM file was written, so its path stays empty and opening SYSTEM below fails.
    const RegistryHiveFiles files = findRegistryHives(*root);
    EXPECT_TRUE(files.system.empty());
    ImageRegistry registry(root);
    EXPECT_EQ(stringValue(*open(registry, Root::LocalMachine, u"SOFTWARE\\Microsoft"), u"Where"), u"software");
    EXPECT_EQ(stringValue(*open(registry, Root::CurrentUser, u"Software"), u"Where"), u"ntuser");
    // The user's classes hive is reached both under HKCU\Software\Classes and as ClassesRoot.
    EXPECT_EQ(stringValue(*open(registry, Root::CurrentUser, u"Software\\Classes\\CLSID"), u"Where"), u"usrclass");
    EXPECT_EQ(stringValue(*open(registry, Root::ClassesRoot, u"CLSID"), u"Where"), u"usrclass");
    EXPECT_EQ(openError(registry, Root::LocalMachine, u"SYSTEM"), win_error::fileNotFound);
  }
}

// A dirty hive is read after its logs are replayed; the logs are found whatever their case.
TEST(ImageRegistry, DirtyHivesAreReadWithTheirLogs) {
  KORVANE_REQUIRE_CORPUS();
  const auto yarp = testing::corpusRoot() / "registry" / "msuhanov__yarp" / "hives_for_tests" / "NewDirtyHive1";
  testing::TempFolder folder;
  const auto hive = folder.write("config/SOFTWARE", testing::readFileBytes(yarp / "NewDirtyHive"));
  folder.write("config/software.log1", testing::readFileBytes(yarp / "NewDirtyHive.LOG1"));
  folder.write("config/Software.Log2", testing::readFileBytes(yarp / "NewDirtyHive.LOG2"));
  // Only SOFTWARE is given; its two logs sit beside it with names in differing case.
  ImageRegistry registry(RegistryHiveFiles{hive, {}, {}, {}});
  // Windows's own replay has Key3 with three sub-keys and no Key1.
  EXPECT_EQ(subkeyNames(*open(registry, Root::LocalMachine, u"SOFTWARE\\Key3")),
            (std::vector<std::u16string>{u"Key3_1", u"Key3_2", u"Key3_3"}));
  EXPECT_EQ(openError(registry, Root::LocalMachine, u"SOFTWARE\\Key1"), win_error::fileNotFound);
}

}  // namespace
}  // namespace korvane::platform::image
