#pragma once
// Paths of this machine's own file system, from and to the program's UTF-16 text.

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::platform::image {

std::filesystem::path hostPath(std::u16string_view text);
std::u16string hostText(const std::filesystem::path& path);
// A file name of this machine as UTF-16 (UTF-8 names on Linux, invalid bytes as U+FFFD).
std::u16string hostName(const std::filesystem::path& name);

}  // namespace korvane::platform::image
