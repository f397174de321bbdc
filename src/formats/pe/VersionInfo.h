#pragma once
// Version resources: the block GetFileVersionInfoW reads from a PE file, and what
// VerQueryValueW answers over it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/common/ByteView.h"

namespace korvane::formats::pe {

// The version resource of the PE file `file` (RT_VERSION, ID 1), as GetFileVersionInfoW copies
// it; nothing when the file is not a PE file or has none. The size is the resource's size
// (GetFileVersionInfoSizeW answers more: room Windows keeps for converting to ANSI).
std::optional<ByteView> findVersionInfo(ByteView file);

struct VersionValue {
  // The value's bytes; for text, the characters up to the first NUL (at most wValueLength).
  ByteView bytes;
  // What VerQueryValueW answers in puLen: wValueLength (characters for text, else bytes).
  std::uint32_t length = 0;
  bool text = false;
};

// VerQueryValueW over a block in the 32-bit layout: `subBlock` is a path of keys separated by
// backslashes, compared ignoring case, with empty parts skipped: "\" (VS_FIXEDFILEINFO),
// "\VarFileInfo\Translation", "\StringFileInfo\040904b0\FileVersion", or a table itself as
// "\StringFileInfo\040904b0\". Nothing when a key is missing.
std::optional<VersionValue> queryVersionValue(ByteView block, std::u16string_view subBlock);

// A text value as a string.
std::u16string versionText(const VersionValue& value);

struct FixedFileInfo {
  std::uint32_t structVersion = 0;
  std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
  std::uint32_t productVersionMS = 0, productVersionLS = 0;
  std::uint32_t fileFlagsMask = 0, fileFlags = 0;
  std::uint32_t fileOS = 0, fileType = 0, fileSubtype = 0;
  std::uint32_t fileDateMS = 0, fileDateLS = 0;
};
// VS_FIXEDFILEINFO from the value of "\": 52 bytes starting with the signature 0xFEEF04BD.
std::optional<FixedFileInfo> readFixedFileInfo(ByteView value);

struct Translation {
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
};
// The pairs of "\VarFileInfo\Translation".
std::vector<Translation> readTranslations(ByteView value);

struct VersionString {
  std::u16string table;  // "040904b0", as stored
  std::u16string name;
  std::u16string value;
};
// Every string of every table of "\StringFileInfo", in stored order.
std::vector<VersionString> listVersionStrings(ByteView block);

}  // namespace korvane::formats::pe
