#pragma once
// Version resources of the running system's files: version.dll's GetFileVersionInfoSizeW,
// GetFileVersionInfoW and VerQueryValueW.

#include "platform/VersionResources.h"

namespace korvane::platform::win32 {

class Win32VersionResources final : public VersionResources {
 public:
  bool fileVersionInfo(std::u16string_view path, std::vector<std::uint8_t>& block) override;
  bool queryValue(std::span<const std::uint8_t> block, std::u16string_view subBlock,
                  std::span<const std::uint8_t>& value) override;
};

}  // namespace korvane::platform::win32
