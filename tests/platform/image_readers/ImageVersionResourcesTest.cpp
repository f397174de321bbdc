/*
 * Checks version-resource reading against an image. A resolver lambda maps Windows paths to corpus
 * files and records each path it is asked for. Each case reads the version block for one path and
 * then queries that block. The resolver knows four paths, one of which points to a file that does
 * not exist, and a fifth path is unknown to it. The three failing cases therefore cover a file
 * without a version resource, a missing file and an unresolved path.
 */
#include "platform/image/ImageVersionResources.h"

#include <gtest/gtest.h>

#include <map>

#include "testlib/TestFiles.h"

namespace korvane::platform::image {
namespace {

// Reads the value as little-endian UTF-16 code units; an odd trailing byte is ignored.
std::u16string textOf(std::span<const std::uint8_t> value) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) text += static_cast<char16_t>(value[i] | (value[i + 1] << 8));
  return text;
}

TEST(ImageVersionResources, ReadsTheFileThatTheWindowsPathNames) {
  KORVANE_REQUIRE_CORPUS();
  const auto pe = testing::corpusRoot() / "pe";
  const std::map<std::u16string, std::filesystem::path> files = {
      {u"C:\\Windows\\System32\\msyuv.dll", pe / "saferwall__pe/msyuv.dll"},
      {u"C:\\Windows\\System32\\drivers\\WdBoot.sys", pe / "saferwall__pe/WdBoot.sys"},
      {u"C:\\Tools\\test_pe.exe", pe / "log2timeline__plaso/test_pe.exe"},
      {u"C:\\Tools\\gone.exe", pe / "saferwall__pe/no such file.exe"},
  };
  std::vector<std::u16string> asked;
  ImageVersionResources resources([&](std::u16string_view path) -> std::optional<std::filesystem::path> {
    asked.emplace_back(path);
    const auto it = files.find(std::u16string(path));
    if (it == files.end()) return std::nullopt;
    return it->second;
  });

  struct Case {
    std::u16string path;
    bool found;
    std::u16string query;
    std::u16string value;
  };
  const Case cases[] = {
      {u"C:\\Windows\\System32\\msyuv.dll", true, u"\\StringFileInfo\\040904B0\\FileDescription",
       u"Microsoft UYVY Video Decompressor"},
      {u"C:\\Windows\\System32\\drivers\\WdBoot.sys", true, u"\\StringFileInfo\\040904b0\\InternalName", u"WdBoot"},
      {u"C:\\Tools\\test_pe.exe", false, u"", u""},  // a PE file without a version resource
      {u"C:\\Tools\\gone.exe", false, u"", u""},     // resolved, but the file is missing
      {u"C:\\Elsewhere\\x.exe", false, u"", u""},    // not in the image
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> block = {1, 2, 3};
    ASSERT_EQ(resources.fileVersionInfo(c.path, block), c.found);
    // Every case, found or not, must reach the resolver with the path exactly as given.
    EXPECT_EQ(asked.back(), c.path);
    if (!c.found) continue;
    std::span<const std::uint8_t> value;
    ASSERT_TRUE(resources.queryValue(block, c.query, value));
    EXPECT_EQ(textOf(value), c.value);
    // Neither file has this language block, so the query must fail.
    EXPECT_FALSE(resources.queryValue(block, u"\\StringFileInfo\\040904E4\\", value));
    ASSERT_TRUE(resources.queryValue(block, u"\\", value));
    // The root query answers with the fixed version block (VS_FIXEDFILEINFO), which is 52 bytes
    // for both found files.
    EXPECT_EQ(value.size(), 52u);
  }
}

}  // namespace
}  // namespace korvane::platform::image
