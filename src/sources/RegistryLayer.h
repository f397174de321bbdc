#pragma once
// The thin registry layer the registry sources read through (installed software, dialog
// history, folder views, crash dumps, the task cache). Each call is one Windows registry call
// on the registry of the platform in use, with its error code: 0 success, 2 not found,
// 234 more data, 259 no more items. Keys are opened with KEY_READ unless stated and close
// when their owner lets go of them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Types.h"
#include "platform/Registry.h"

namespace korvane {

using RegistryKeyPtr = std::unique_ptr<platform::RegistryKey>;

// RegOpenKeyExW below a predefined root, or below an open key.
std::uint32_t regOpenKey(platform::RegistryRoot root, std::u16string_view path, std::uint32_t access,
                         RegistryKeyPtr& key);
std::uint32_t regOpenKey(platform::RegistryKey& parent, std::u16string_view path, std::uint32_t access,
                         RegistryKeyPtr& key);

// RegEnumKeyExW: the name of sub-key `index` into a buffer of `capacity` characters (the
// terminator included). 0 when a name was returned; `name` is then that name.
std::uint32_t regEnumSubkey(platform::RegistryKey& key, std::uint32_t index, std::u16string& name,
                            std::uint32_t capacity);

// RegQueryValueExW into a buffer of 2 x `capacity` bytes, whatever the value's type. On
// success the text ends right after the bytes returned (an odd count rounded down, fewer than
// two bytes give the empty text), and, as in the buffer of capacity + 1 characters it stands
// for, at its first NUL. On any failure, a value too long for the buffer included, the text
// is empty.
std::uint32_t regReadString(platform::RegistryKey& key, std::u16string_view valueName, std::u16string& text,
                            std::uint32_t capacity);

// RegQueryValueExW into a 4-byte number: a value of fewer bytes replaces only the low bytes,
// and on failure the number keeps what it held.
std::uint32_t regReadDword(platform::RegistryKey& key, std::u16string_view valueName, std::uint32_t& number);

// RegQueryValueExW, raw bytes: `size` holds the room of `buffer` and receives the value's size
// (the bytes written on success, the size needed with 234).
std::uint32_t regReadValue(platform::RegistryKey& key, std::u16string_view valueName, std::uint8_t* buffer,
                           std::uint32_t& size);

// Opens `path` below `root` with KEY_READ, reads the value with regReadString at capacity 260
// and closes the key; true when the value was read.
bool regReadStringAt(platform::RegistryRoot root, std::u16string_view path, std::u16string_view valueName,
                     std::u16string& text);

// RegQueryInfoKeyW's last-write time; 0 when the query fails.
FileTime regKeyLastWriteTime(platform::RegistryKey& key);

}  // namespace korvane
