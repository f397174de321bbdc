/*
 * Tests how installed programs are collected from a registry's Uninstall key and how cleanIconPath
 * trims icon strings. The cleaner is checked alone against a table. The collector is run over an
 * image registry built from hive files written in the test, and over a scripted registry whose
 * subkeys can each fail at enumerating, opening or reading the time. A Collected sink records
 * every call in order, so the tests check order, names, icon paths and times.
 */
#include "sources/InstalledSoftware.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "platform/image/ImageRegistry.h"
#include "testlib/writers/HiveWriter.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

using platform::RegistryRoot;
using testing::HiveWriter;

// Keeps records in the order the collector reports them, so the tests can check position.
struct Collected final : InstalledProgramSink {
  void onInstalledProgram(const InstalledProgramRecord& record) override { records.push_back(record); }
  std::vector<InstalledProgramRecord> records;
};

TEST(InstalledSoftware, IconPathsLoseQuotesAndIconIndexes) {
  // Expected results: a quoted path loses its quotes and whatever follows the closing quote. An
  // unquoted path loses a trailing comma and any number after it. Commas inside folder or file
  // names stay.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"\"C:\\Program Files\\App\\app.exe\",0", u"C:\\Program Files\\App\\app.exe"},
      {u"\"C:\\Program Files\\App\\app.exe\"", u"C:\\Program Files\\App\\app.exe"},
      {u"\"C:\\no closing quote.exe", u"C:\\no closing quote.exe"},
      {u"C:\\App\\app.exe,-101", u"C:\\App\\app.exe"},
      {u"C:\\App\\app.exe,3", u"C:\\App\\app.exe"},
      {u"C:\\App\\app.exe,", u"C:\\App\\app.exe"},
      {u"C:\\Smith, John\\app.exe", u"C:\\Smith, John\\app.exe"},  // a folder with a comma
      {u"C:\\App\\a,b.ico", u"C:\\App\\a,b.ico"},                  // a full stop after the comma
      {u"C:\\App\\app.exe", u"C:\\App\\app.exe"},
      {u"", u""},
      {u"\"\",1", u""},
  };
  for (const auto& [icon, expected] : cases) {
    EXPECT_EQ(cleanIconPath(icon), expected) << std::string(icon.begin(), icon.end());
  }
}

// Both roots over an image registry whose hives the test writes.
TEST(InstalledSoftware, ReadsBothRootsFromTheImagesHives) {
  // Separate times for each hive show which record came from which root.
  constexpr FileTime kMachineTime = 0x01D2950526B68000, kUserTime = 0x01D7000000000000;
  HiveWriter software;
  auto& machine = software.root().key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall");
  // This key has no DisplayName, so its record below carries the key name instead.
  machine.key(u"{26A24AE4-039D-4CA4-87B4-2F64180101F0}")
      .lastWritten(kMachineTime)
      .string(u"DisplayIcon", u"\"C:\\Program Files\\Java\\jre\\bin\\javaw.exe\",0", 2);  // REG_EXPAND_SZ
  machine.key(u"Editor")
      .lastWritten(kMachineTime + 1)
      .string(u"DisplayName", u"Text Editor 2.1")
      .string(u"DisplayIcon", u"C:\\Editor\\editor.exe,-3");
  // Without a DisplayIcon value, the record's icon path is empty.
  machine.key(u"Shared").lastWritten(kMachineTime + 2).string(u"DisplayName", u"Shared Tool");
  // Both values are longer than 260 characters, so the record falls back to the key name and an
  // empty icon.
  machine.key(u"TooLong")
      .lastWritten(kMachineTime + 3)
      .string(u"DisplayName", std::u16string(261, u'n'))
      .string(u"DisplayIcon", std::u16string(300, u'i'));
  HiveWriter user;
  // The user hive's path starts at Software, below the hive root.
  user.root()
      .key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Shared")
      .lastWritten(kUserTime)
      .string(u"DisplayName", u"Shared Tool")
      .string(u"DisplayIcon", u"C:\\Users\\a\\AppData\\Local\\Shared\\shared.ico");

  testing::TempFolder folder;
  platform::Platform platform;
  // Only the software and user hive files are given. The other two fields are left empty.
  platform.registry = std::make_shared<platform::image::ImageRegistry>(platform::image::RegistryHiveFiles{
      folder.write("SOFTWARE", software.build()), {}, folder.write("NTUSER.DAT", user.build()), {}});
  platform::ScopedPlatform installed(std::move(platform));

  Collected sink;
  collectInstalledPrograms(sink, RegistryRoot::LocalMachine);
  collectInstalledPrograms(sink, RegistryRoot::CurrentUser);
  // Four records come from the machine's Uninstall key and one from the user's.
  ASSERT_EQ(sink.records.size(), 5u);
  // Registry order (sub-keys sorted by their upper-case names: "{" after the letters), the
  // local machine's before the current user's.
  EXPECT_EQ(sink.records[0].displayName, u"Text Editor 2.1");
  EXPECT_EQ(sink.records[0].iconPath, u"C:\\Editor\\editor.exe");
  EXPECT_EQ(sink.records[0].lastWriteTime, kMachineTime + 1);
  // The same name appears again as records[4] from the other root, so nothing is deduplicated
  // across roots.
  EXPECT_EQ(sink.records[1].displayName, u"Shared Tool");
  EXPECT_EQ(sink.records[1].iconPath, u"");
  EXPECT_EQ(sink.records[2].displayName, u"TooLong");  // values over 260 characters read as empty
  EXPECT_EQ(sink.records[2].iconPath, u"");
  EXPECT_EQ(sink.records[3].displayName, u"{26A24AE4-039D-4CA4-87B4-2F64180101F0}");
  EXPECT_EQ(sink.records[3].iconPath, u"C:\\Program Files\\Java\\jre\\bin\\javaw.exe");
  EXPECT_EQ(sink.records[3].lastWriteTime, kMachineTime);
  EXPECT_EQ(sink.records[4].displayName, u"Shared Tool");
  EXPECT_EQ(sink.records[4].iconPath, u"C:\\Users\\a\\AppData\\Local\\Shared\\shared.ico");
  EXPECT_EQ(sink.records[4].lastWriteTime, kUserTime);

  // A root without an Uninstall key gives nothing.
  Collected none;
  // The classes root has no Uninstall key in these hives.
  collectInstalledPrograms(none, RegistryRoot::ClassesRoot);
  EXPECT_TRUE(none.records.empty());
}

// A registry whose Uninstall key lists products by index, each with its own answers.
class ScriptedRegistry final : public platform::Registry {
 public:
  // Each error field, when nonzero, is returned at that step for this product alone.
  struct Product {
    std::u16string name;
    std::uint32_t enumError = 0;   // what enumerating this index answers
    std::uint32_t openError = 0;   // what opening it answers
    std::uint32_t timeError = 0;   // what its last-write time answers
    std::u16string displayName;
  };
  std::vector<Product> products;
  bool hasUninstall = true;

  // Only the exact Uninstall path opens, whatever the root or access. Clearing hasUninstall makes
  // that path fail too.
  std::uint32_t openKey(RegistryRoot, std::u16string_view path, std::uint32_t,
                        std::unique_ptr<platform::RegistryKey>& key) override {
    if (!hasUninstall || path != kUninstallKey) return win_error::fileNotFound;
    key = std::make_unique<UninstallKey>(*this);
    return win_error::success;
  }

 private:
  // Holds a reference into the registry's products vector, so that vector must not change while a
  // key is open.
  class ProductKey final : public platform::RegistryKey {
   public:
    explicit ProductKey(const Product& product) : product_(product) {}
    std::uint32_t openSubkey(std::u16string_view, std::uint32_t, std::unique_ptr<RegistryKey>&) override {
      return win_error::fileNotFound;
    }
    std::uint32_t enumSubkey(std::uint32_t, std::u16string&, std::uint32_t) override { return win_error::noMoreItems; }
    std::uint32_t enumValue(std::uint32_t, std::u16string&) override { return win_error::noMoreItems; }
    std::uint32_t queryValue(std::u16string_view name, std::uint32_t*, std::uint8_t* data, std::uint32_t& size) override {
      if (name != u"DisplayName" || product_.displayName.empty()) return win_error::fileNotFound;
      // Bytes needed are UTF-16 plus the terminator: "No Time" has 7 characters, so 16 bytes.
      const std::uint32_t needed = static_cast<std::uint32_t>(product_.displayName.size() * 2 + 2);
      // A short buffer gets moreData and nothing is written.
      if (size < needed) return win_error::moreData;
      // Writes each character low byte first, including the terminating zero.
      for (std::size_t i = 0; i <= product_.displayName.size(); ++i) {
        const char16_t c = i < product_.displayName.size() ? product_.displayName[i] : 0;
        data[2 * i] = static_cast<std::uint8_t>(c);
        data[2 * i + 1] = static_cast<std::uint8_t>(c >> 8);
      }
      size = needed;
      return win_error::success;
    }
    std::uint32_t lastWriteTime(FileTime& time) override {
      if (product_.timeError != 0) return product_.timeError;
      // A fixed time shows that the key's last-write time reaches the record.
      time = 42;
      return win_error::success;
    }

   private:
    const Product& product_;
  };

  class UninstallKey final : public platform::RegistryKey {
   public:
    explicit UninstallKey(ScriptedRegistry& registry) : registry_(registry) {}
    // A linear search by name. A product's openError is returned before any key is made.
    std::uint32_t openSubkey(std::u16string_view path, std::uint32_t, std::unique_ptr<RegistryKey>& key) override {
      for (const auto& product : registry_.products) {
        if (product.name != path) continue;
        if (product.openError != 0) return product.openError;
        key = std::make_unique<ProductKey>(product);
        return win_error::success;
      }
      return win_error::fileNotFound;
    }
    // Subkeys are products in vector order. An index past the end gives noMoreItems, and a
    // product's enumError is returned at its own index.
    std::uint32_t enumSubkey(std::uint32_t index, std::u16string& name, std::uint32_t) override {
      if (index >= registry_.products.size()) return win_error::noMoreItems;
      const auto& product = registry_.products[index];
      if (product.enumError != 0) return product.enumError;
      name = product.name;
      return win_error::success;
    }
    std::uint32_t enumValue(std::uint32_t, std::u16string&) override { return win_error::noMoreItems; }
    std::uint32_t queryValue(std::u16string_view, std::uint32_t*, std::uint8_t*, std::uint32_t&) override {
      return win_error::fileNotFound;
    }
    // The Uninstall key's own time always fails, so collection must not depend on it.
    std::uint32_t lastWriteTime(FileTime&) override { return win_error::accessDenied; }

   private:
    ScriptedRegistry& registry_;
  };
};

TEST(InstalledSoftware, SkipsWhatCannotBeReadAndStopsAtTheFirstEnumerationFailure) {
  auto registry = std::make_shared<ScriptedRegistry>();
  registry->products = {
      {u"Locked", 0, win_error::accessDenied, 0, u"never seen"},  // skipped, the walk goes on
      {u"NoTime", 0, 0, win_error::accessDenied, u"No Time"},      // listed with time 0
      {u"Fine", 0, 0, 0, u""},                                     // listed by its key name
      {u"", win_error::moreData, 0, 0, u""},                       // a name too long ends the walk
      {u"After", 0, 0, 0, u"After the end"},
  };
  platform::Platform platform;
  platform.registry = registry;
  platform::ScopedPlatform installed(std::move(platform));

  Collected sink;
  collectInstalledPrograms(sink, RegistryRoot::LocalMachine);
  // Locked is skipped and two products are listed. The moreData at index 3 stops the walk, so
  // After is never reached.
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].displayName, u"No Time");
  EXPECT_EQ(sink.records[0].lastWriteTime, 0u);
  EXPECT_EQ(sink.records[1].displayName, u"Fine");
  EXPECT_EQ(sink.records[1].lastWriteTime, 42u);

  // Without an Uninstall key, collection gives no records.
  registry->hasUninstall = false;
  Collected none;
  collectInstalledPrograms(none, RegistryRoot::LocalMachine);
  EXPECT_TRUE(none.records.empty());
}

}  // namespace
}  // namespace korvane
