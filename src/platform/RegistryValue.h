#pragma once
// Whole values of an open key, for the platform implementations that read their own settings
// from the registry (the image's version, zone and task cache).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace korvane::platform {

// The value's bytes and type; nothing when it is missing or unreadable.
std::optional<std::vector<std::uint8_t>> readValue(RegistryKey& key, std::u16string_view name, std::uint32_t& type);

// A string value's bytes (UTF-16LE) as text, up to the first NUL; an odd last byte is dropped.
std::u16string stringFromValueBytes(std::span<const std::uint8_t> data);

// A string value up to its first NUL; empty when missing or not a string.
std::u16string readStringValue(RegistryKey& key, std::u16string_view name);

// A DWORD value; nothing when missing or of another size.
std::optional<std::uint32_t> readDwordValue(RegistryKey& key, std::u16string_view name);

}  // namespace korvane::platform
