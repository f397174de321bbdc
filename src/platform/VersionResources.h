#pragma once
// Version resources of executables.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace korvane::platform {

class VersionResources {
 public:
  virtual ~VersionResources() = default;
  // GetFileVersionInfoSizeW + GetFileVersionInfoW: the file's version block; false when the file
  // has none or cannot be read.
  virtual bool fileVersionInfo(std::u16string_view path, std::vector<std::uint8_t>& block) = 0;
  // VerQueryValueW over a block: "\", "\VarFileInfo\Translation" or
  // "\StringFileInfo\040904b0\FileVersion"; the value's bytes (a string's length counts its
  // characters, as VerQueryValueW does, and the span covers them in bytes without the NUL).
  virtual bool queryValue(std::span<const std::uint8_t> block, std::u16string_view subBlock,
                          std::span<const std::uint8_t>& value) = 0;
};

}  // namespace korvane::platform
