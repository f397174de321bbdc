#pragma once
// The running system's registry: advapi32's RegOpenKeyExW, RegEnumKeyExW, RegEnumValueW,
// RegQueryValueExW and RegQueryInfoKeyW, each key closed with RegCloseKey when let go.

#include "platform/Registry.h"

namespace korvane::platform::win32 {

class Win32Registry final : public Registry {
 public:
  std::uint32_t openKey(RegistryRoot root, std::u16string_view path, std::uint32_t access,
                        std::unique_ptr<RegistryKey>& key) override;
};

}  // namespace korvane::platform::win32
