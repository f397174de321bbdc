/*
 * Checks readVersionInfo through a fake platform service that answers sub-block queries from
 * per-file maps. A file's translation entry selects a string table by language and code page;
 * values are trimmed, stop at a NUL and are cut to 254 characters. The fixture installs the fake
 * for each test through a platform scope.
 */
#include "support/VersionInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace korvane {
namespace {

// Version resources stated per file: each value by its VerQueryValueW sub-block.
class FakeVersionResources final : public platform::VersionResources {
 public:
  using Values = std::map<std::u16string, std::vector<std::uint8_t>>;
  // Each added file's index in files_ becomes its one-byte block, so fileVersionInfo and
  // queryValue agree on which file is meant.
  void add(std::u16string path, Values values) { files_.push_back({std::move(path), std::move(values)}); }

  bool fileVersionInfo(std::u16string_view path, std::vector<std::uint8_t>& block) override {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (files_[i].first == path) {
        // The block holds only the file's index, which queryValue uses to find that file's values.
        block.assign(1, static_cast<std::uint8_t>(i));
        return true;
      }
    }
    return false;
  }
  bool queryValue(std::span<const std::uint8_t> block, std::u16string_view subBlock,
                  std::span<const std::uint8_t>& value) override {
    // A block comes only from fileVersionInfo, so its first byte is an index into files_.
    const auto& values = files_.at(block[0]).second;
    const auto found = values.find(std::u16string(subBlock));
    if (found == values.end()) return false;
    value = found->second;
    return true;
  }

 private:
  std::vector<std::pair<std::u16string, Values>> files_;
};

// Encodes UTF-16 as little-endian bytes with no terminator, the form of a string value in the
// resource.
std::vector<std::uint8_t> text(std::u16string_view s) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : s) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// Packs the language and code page as two little-endian 16-bit words; 0x0407 and 0x04B0 select the
// table "040704B0".
std::vector<std::uint8_t> translation(std::uint16_t language, std::uint16_t codePage) {
  return {static_cast<std::uint8_t>(language), static_cast<std::uint8_t>(language >> 8),
          static_cast<std::uint8_t>(codePage), static_cast<std::uint8_t>(codePage >> 8)};
}

class VersionInfoTest : public ::testing::Test {
 protected:
  // resources_ is declared before scope_, so the fake exists when the platform that holds it is
  // installed.
  VersionInfoTest() : resources_(std::make_shared<FakeVersionResources>()), scope_(platformWith(resources_)) {}
  static platform::Platform platformWith(std::shared_ptr<FakeVersionResources> resources) {
    platform::Platform p;
    p.versionResources = std::move(resources);
    return p;
  }
  std::shared_ptr<FakeVersionResources> resources_;
  platform::ScopedPlatform scope_;
};

TEST_F(VersionInfoTest, ReadsTheTableTheTranslationNames) {
  // The translation selects table 040704B0; the FileDescription stored under 040904E4 must not be
  // used while that table exists.
  resources_->add(u"C:\\app.exe", {
                                      {u"\\VarFileInfo\\Translation", translation(0x0407, 0x04B0)},
                                      {u"\\StringFileInfo\\040704B0\\", {}},
                                      {u"\\StringFileInfo\\040704B0\\CompanyName", text(u"Contoso")},
                                      {u"\\StringFileInfo\\040704B0\\ProductName", text(u"  Tool  ")},
                                      {u"\\StringFileInfo\\040704B0\\FileVersion", text(u"1.2.3 ")},
                                      {u"\\StringFileInfo\\040904E4\\FileDescription", text(u"not this table")},
                                  });
  VersionInfo info;
  ASSERT_TRUE(readVersionInfo(info, u"C:\\app.exe"));
  EXPECT_EQ(info.companyName, u"Contoso");
  EXPECT_EQ(info.productName, u"Tool");
  EXPECT_EQ(info.fileVersion, u"1.2.3");
  EXPECT_EQ(info.fileDescription, u"");
}

TEST_F(VersionInfoTest, FallsBackToTheUsEnglishTable) {
  const std::u16string longValue(300, u'x');
  auto withNul = text(u"Desc");
  withNul.push_back(0);
  withNul.push_back(0);
  const auto more = text(u"after");
  withNul.insert(withNul.end(), more.begin(), more.end());
  // The translation names a table that does not exist.
  resources_->add(u"C:\\a.exe", {
                                    {u"\\VarFileInfo\\Translation", translation(0x0409, 0x04B0)},
                                    {u"\\StringFileInfo\\040904E4\\ProductName", text(longValue)},
                                    {u"\\StringFileInfo\\040904E4\\FileDescription", withNul},
                                });
  // No translation at all.
  resources_->add(u"C:\\b.exe", {{u"\\StringFileInfo\\040904E4\\CompanyName", text(u"Fabrikam")}});
  VersionInfo info;
  ASSERT_TRUE(readVersionInfo(info, u"C:\\a.exe"));
  // 300 characters are cut to 254.
  EXPECT_EQ(info.productName, std::u16string(254, u'x'));  // cut to 254
  // The value stops at its first NUL, so the text after it is dropped.
  EXPECT_EQ(info.fileDescription, u"Desc");
  // With no translation entry, the 040904E4 table is read.
  ASSERT_TRUE(readVersionInfo(info, u"C:\\b.exe"));
  EXPECT_EQ(info.companyName, u"Fabrikam");
  EXPECT_EQ(info.productName, u"");  // emptied before reading
}

TEST_F(VersionInfoTest, AFileWithoutAResourceLeavesTheRecordUntouched) {
  VersionInfo info;
  info.companyName = u"kept";
  // No resource is found for this path, so the call fails before any field is emptied.
  EXPECT_FALSE(readVersionInfo(info, u"C:\\none.exe"));
  EXPECT_EQ(info.companyName, u"kept");
}

}  // namespace
}  // namespace korvane
