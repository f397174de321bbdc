#pragma once
// The text fields of a program file's version resource.

#include <string>
#include <string_view>

namespace korvane {

struct VersionInfo {
  static constexpr std::size_t kFieldCapacity = 255;  // 254 characters kept
  std::u16string productName;      // "ProductName"
  std::u16string fileDescription;  // "FileDescription"
  std::u16string fileVersion;      // "FileVersion"
  std::u16string companyName;      // "CompanyName"
};

// True when the file has a version resource; the fields are then emptied and filled from the
// string table the resource's first translation names (or "040904E4" when it names none that
// exists), each cut to 254 characters and without leading and trailing spaces. False leaves
// `info` untouched. Reads through the platform's version resources.
bool readVersionInfo(VersionInfo& info, std::u16string_view path);

}  // namespace korvane
