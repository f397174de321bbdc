#pragma once
// Initialisation files (the configuration file and the language file), read and written the way
// the system's profile functions do: sections in square brackets, "key=value" lines, section
// and key names compared ignoring case. These are files of this machine, never of an offline
// image. The Windows build calls the system's functions; elsewhere the project's own
// implementation gives the behaviour the program relies on:
//   - a missing file, section or key gives the default;
//   - a value loses its surrounding blanks and then one enclosing pair of quotes;
//   - writing creates the file, the section and the key as needed and replaces an existing value;
//     each write replaces the whole file at once (a new file renamed over the old one).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvane::profile {

// GetPrivateProfileIntW: the value's leading decimal digits (with a sign), 0 when it has none;
// the default when the key is missing or its value is empty.
std::int32_t readInt(std::u16string_view section, std::u16string_view key, std::int32_t defaultValue,
                     std::u16string_view file);

// GetPrivateProfileStringW: the value cut to capacity - 1 characters; the default (cut the same
// way) when the key is missing.
std::u16string readString(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText,
                          std::size_t capacity, std::u16string_view file);

// WritePrivateProfileStringW with a value: false when the file cannot be written.
bool writeString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                 std::u16string_view file);

// WritePrivateProfileStringW without a value: the key is deleted (a missing file stays missing).
bool deleteKey(std::u16string_view section, std::u16string_view key, std::u16string_view file);

// CreateFileW with create-always, then closed: the file exists and is empty.
bool createEmptyFile(std::u16string_view file);

// True when the file exists on this machine.
bool fileExists(std::u16string_view file);

// The project's own reading and writing of a file's bytes (UTF-16 with its byte-order mark,
// UTF-8, or else the ANSI code page), pure functions over bytes:
// the value of `key` in the first section called `section`, blanks trimmed and one enclosing
// pair of quotes removed; false when the section or the key is missing.
bool findValue(std::span<const std::uint8_t> file, std::u16string_view section, std::u16string_view key,
               std::u16string& value);
// The file with `key` set to `value` (created in place, or appended to its section, or with a
// new section at the end), or deleted when `value` is null; in the file's own encoding, lines
// ending with CR LF. A line break inside a value becomes a blank.
std::string withValue(std::span<const std::uint8_t> file, std::u16string_view section, std::u16string_view key,
                      const std::u16string_view* value);

}  // namespace korvane::profile
