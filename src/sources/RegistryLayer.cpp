/*
 * Wraps the platform's registry in free functions that return its error codes and turn raw value
 * bytes into text or numbers. The opens reset the caller's pointer first, so a failed open leaves
 * it empty. regReadString and regReadStringAt clear their text before querying, so any failure
 * leaves it empty.
 */
#include "sources/RegistryLayer.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/RegistryValue.h"

namespace korvane {

std::uint32_t regOpenKey(platform::RegistryRoot root, std::u16string_view path, std::uint32_t access,
                         RegistryKeyPtr& key) {
  key.reset();
  return platform::current().registry->openKey(root, path, access, key);
}

std::uint32_t regOpenKey(platform::RegistryKey& parent, std::u16string_view path, std::uint32_t access,
                         RegistryKeyPtr& key) {
  key.reset();
  return parent.openSubkey(path, access, key);
}

std::uint32_t regEnumSubkey(platform::RegistryKey& key, std::uint32_t index, std::u16string& name,
                            std::uint32_t capacity) {
  return key.enumSubkey(index, name, capacity);
}

std::uint32_t regReadString(platform::RegistryKey& key, std::u16string_view valueName, std::u16string& text,
                            std::uint32_t capacity) {
  text.clear();
  // Two bytes per UTF-16 character; size goes in as the room and comes back as the bytes written.
  std::vector<std::uint8_t> buffer(std::size_t{capacity} * 2);
  std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
  const std::uint32_t error = key.queryValue(valueName, nullptr, buffer.data(), size);
  if (error != win_error::success) return error;
  // The min keeps the span inside the buffer should the returned size exceed it.
  text = platform::stringFromValueBytes(std::span(buffer).first(std::min<std::size_t>(size, buffer.size())));
  return error;
}

std::uint32_t regReadDword(platform::RegistryKey& key, std::u16string_view valueName, std::uint32_t& number) {
  std::uint8_t bytes[4];
  // Pre-filling with the current number keeps any bytes the query does not write. Example: with
  // 0x12345678 held and a 2-byte value CD AB, the result is 0x1234ABCD.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(number >> (8 * i));
  std::uint32_t size = sizeof bytes;
  const std::uint32_t error = key.queryValue(valueName, nullptr, bytes, size);
  if (error != win_error::success) return error;
  // Little-endian assembly, byte 0 lowest.
  number = static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
  return error;
}

std::uint32_t regReadValue(platform::RegistryKey& key, std::u16string_view valueName, std::uint8_t* buffer,
                           std::uint32_t& size) {
  return key.queryValue(valueName, nullptr, buffer, size);
}

bool regReadStringAt(platform::RegistryRoot root, std::u16string_view path, std::u16string_view valueName,
                     std::u16string& text) {
  text.clear();
  RegistryKeyPtr key;
  if (regOpenKey(root, path, platform::registry_access::read, key) != win_error::success) return false;
  return regReadString(*key, valueName, text, 260) == win_error::success;
}

FileTime regKeyLastWriteTime(platform::RegistryKey& key) {
  FileTime time = 0;
  // Any failure gives 0, never a partly filled time.
  if (key.lastWriteTime(time) != win_error::success) return 0;
  return time;
}

}  // namespace korvane
