/*
 * Reads whole registry values by asking queryValue for the size first and then for the data, and
 * turns the bytes into text or a DWORD. Missing, unreadable or wrongly typed values come back as
 * empty results, not errors.
 */
#include "platform/RegistryValue.h"

#include <algorithm>

namespace korvane::platform {

std::optional<std::vector<std::uint8_t>> readValue(RegistryKey& key, std::u16string_view name, std::uint32_t& type) {
  std::uint32_t size = 0;
  if (key.queryValue(name, &type, nullptr, size) != win_error::success) return std::nullopt;
  std::vector<std::uint8_t> data(size);
  // If the value grew between the two calls, this call fails with 234 and the value counts as
  // unreadable.
  if (key.queryValue(name, &type, data.data(), size) != win_error::success) return std::nullopt;
  // Trims to the size the second call reports, never beyond the buffer.
  data.resize(std::min<std::size_t>(size, data.size()));
  return data;
}

std::u16string stringFromValueBytes(std::span<const std::uint8_t> data) {
  std::u16string text;
  // Reads little-endian code-unit pairs; `i + 1 < size` skips an odd last byte.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::u16string readStringValue(RegistryKey& key, std::u16string_view name) {
  std::uint32_t type = 0;
  const auto data = readValue(key, name, type);
  if (!data || (type != registry_type::sz && type != registry_type::expandSz)) return {};
  return stringFromValueBytes(*data);
}

std::optional<std::uint32_t> readDwordValue(RegistryKey& key, std::u16string_view name) {
  std::uint32_t type = 0;
  const auto data = readValue(key, name, type);
  // The type is not checked, so any four-byte value is accepted.
  if (!data || data->size() != 4) return std::nullopt;
  // Byte 3 is widened before the shift so that a value of 0x80 or more does not shift into the
  // sign bit of int.
  return static_cast<std::uint32_t>((*data)[0] | ((*data)[1] << 8) | ((*data)[2] << 16) |
                                    (static_cast<std::uint32_t>((*data)[3]) << 24));
}

}  // namespace korvane::platform
