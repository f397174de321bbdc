#pragma once
// The registry, read only: keys opened by path, sub-keys by index, values by name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Types.h"

namespace korvane::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

// Access bits passed through to RegOpenKeyExW.
namespace registry_access {
inline constexpr std::uint32_t read = 0x20019;       // KEY_READ
inline constexpr std::uint32_t wow64_64Key = 0x0100;  // KEY_WOW64_64KEY
inline constexpr std::uint32_t wow64_32Key = 0x0200;  // KEY_WOW64_32KEY
}  // namespace registry_access

namespace registry_type {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t sz = 1;
inline constexpr std::uint32_t expandSz = 2;
inline constexpr std::uint32_t binary = 3;
inline constexpr std::uint32_t dword = 4;
inline constexpr std::uint32_t dwordBigEndian = 5;
inline constexpr std::uint32_t link = 6;
inline constexpr std::uint32_t multiSz = 7;
inline constexpr std::uint32_t qword = 11;
}  // namespace registry_type

// An open key (HKEY); closed when destroyed.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // RegOpenKeyExW below this key; 0 or a Windows error code (2 when missing).
  virtual std::uint32_t openSubkey(std::u16string_view path, std::uint32_t access,
                                   std::unique_ptr<RegistryKey>& key) = 0;
  // RegEnumKeyExW: the name of sub-key `index`; 259 past the last one, 234 when the name
  // needs more than `capacity` characters (terminator included).
  virtual std::uint32_t enumSubkey(std::uint32_t index, std::u16string& name, std::uint32_t capacity) = 0;
  // RegEnumValueW: the name of value `index`; 259 past the last one.
  virtual std::uint32_t enumValue(std::uint32_t index, std::u16string& name) = 0;
  // RegQueryValueExW: `size` holds the room of `data` in bytes and receives the value's size.
  // `data` may be null to ask the size only. 234 when the room is too small, 2 when missing.
  // An empty name is the key's default value.
  virtual std::uint32_t queryValue(std::u16string_view name, std::uint32_t* type, std::uint8_t* data,
                                   std::uint32_t& size) = 0;
  // RegQueryInfoKeyW: the key's last-write time.
  virtual std::uint32_t lastWriteTime(FileTime& time) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // RegOpenKeyExW below a predefined root; an empty path opens the root itself.
  virtual std::uint32_t openKey(RegistryRoot root, std::u16string_view path, std::uint32_t access,
                                std::unique_ptr<RegistryKey>& key) = 0;
};

}  // namespace korvane::platform
