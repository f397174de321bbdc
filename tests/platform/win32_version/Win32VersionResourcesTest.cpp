/*
 * Checks that the system's version-resource reader and the project's offline PE reader give
 * identical results for a set of corpus files. For each file both must agree on whether a version
 * block exists and on its bytes. Then a list of queries, built from the file's first translation
 * entry, must find or miss the same values with the same bytes on both readers.
 */
#include "platform/win32/Win32VersionResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/image/ImageVersionResources.h"
#include "testlib/TestFiles.h"

namespace korvane::platform::win32 {
namespace {

// Makes the path absolute with backslash separators, then widens it one element at a time. This
// only holds where wchar_t is 16-bit UTF-16.
std::u16string windowsPath(const std::filesystem::path& path) {
  const std::wstring wide = std::filesystem::absolute(path).make_preferred().wstring();
  return std::u16string(wide.begin(), wide.end());
}

// version.dll and the project's PE reader answer the same for the corpus's files.
TEST(Win32VersionResources, AgreesWithTheImageReader) {
  KORVANE_REQUIRE_CORPUS();
  Win32VersionResources system;
  // The offline reader resolves each requested path directly to the same host path.
  image::ImageVersionResources offline([](std::u16string_view path) -> std::optional<std::filesystem::path> {
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
  });
  const char* files[] = {"saferwall__pe/msyuv.dll", "saferwall__pe/jobexec.dll", "saferwall__pe/shimeng.dll",
                         "saferwall__pe/pwsh.exe", "saferwall__pe/mscorlib.dll", "log2timeline__plaso/test_pe.exe"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::u16string path = windowsPath(testing::corpusRoot() / "pe" / name);
    std::vector<std::uint8_t> systemBlock, offlineBlock;
    const bool systemHas = system.fileVersionInfo(path, systemBlock);
    ASSERT_EQ(systemHas, offline.fileVersionInfo(path, offlineBlock));
    // Files without a version block are only checked for agreement on that absence.
    if (!systemHas) continue;
    EXPECT_TRUE(systemBlock == offlineBlock);

    std::span<const std::uint8_t> translation;
    ASSERT_TRUE(offline.queryValue(offlineBlock, u"\\VarFileInfo\\Translation", translation));
    char table[16];
    // Translation holds two little-endian 16-bit numbers. Printing bytes 1, 0, 3, 2 writes each
    // high byte first: bytes 09 04 B0 04 become "040904B0".
    std::snprintf(table, sizeof table, "%02X%02X%02X%02X", translation[1], translation[0], translation[3], translation[2]);
    const std::u16string prefix = u"\\StringFileInfo\\" + std::u16string(table, table + 8) + u"\\";
    // The queries cover the root, a value with odd case ("productname"), a missing value and a
    // translation block the file does not have.
    for (const std::u16string query :
         {std::u16string(u"\\"), std::u16string(u"\\VarFileInfo\\Translation"), prefix, prefix + u"FileVersion",
          prefix + u"productname", prefix + u"CompanyName", prefix + u"NoSuchValue", std::u16string(u"\\StringFileInfo\\01020304\\")}) {
      SCOPED_TRACE(std::string(query.begin(), query.end()));
      std::span<const std::uint8_t> a, b;
      const bool systemFound = system.queryValue(systemBlock, query, a);
      ASSERT_EQ(systemFound, offline.queryValue(offlineBlock, query, b));
      // Found values must match in content, not just in presence.
      if (systemFound) EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    }
  }
}

}  // namespace
}  // namespace korvane::platform::win32
