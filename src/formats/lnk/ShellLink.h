#pragma once
// A shell link file (.lnk): the header with the target's stored times, attributes and size, the
// target's item-ID list, the link information (the target's volume and local or network path),
// the strings and the extra data blocks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "formats/common/ByteView.h"

namespace korvane::formats::lnk {

namespace link_flags {
inline constexpr std::uint32_t hasIdList = 0x1;
inline constexpr std::uint32_t hasLinkInfo = 0x2;
inline constexpr std::uint32_t hasName = 0x4;
inline constexpr std::uint32_t hasRelativePath = 0x8;
inline constexpr std::uint32_t hasWorkingDirectory = 0x10;
inline constexpr std::uint32_t hasArguments = 0x20;
inline constexpr std::uint32_t hasIconLocation = 0x40;
inline constexpr std::uint32_t isUnicode = 0x80;
inline constexpr std::uint32_t forceNoLinkInfo = 0x100;
inline constexpr std::uint32_t hasEnvironmentPath = 0x200;
inline constexpr std::uint32_t preferEnvironmentPath = 0x2000000;
}  // namespace link_flags

struct LinkHeader {
  std::uint32_t flags = 0;
  std::uint32_t attributes = 0;  // the target's FILE_ATTRIBUTE_* bits
  FileTime creationTime = 0;     // the target's, UTC
  FileTime accessTime = 0;
  FileTime writeTime = 0;
  std::uint32_t fileSize = 0;  // the target's size (low 32 bits)
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 0;
  std::uint16_t hotKey = 0;
};

struct LinkInfo {
  std::uint32_t flags = 0;  // 1: volume and local base path; 2: network share and suffix
  bool hasVolume = false;
  std::uint32_t driveType = 0;
  std::uint32_t driveSerial = 0;
  std::u16string volumeLabel;
  std::u16string localBasePath;
  bool hasNetwork = false;
  std::u16string netName;     // "\\SERVER\share"
  std::u16string deviceName;  // "Z:"
  std::u16string commonPathSuffix;

  // The target's path by this structure: local base path and suffix, else share and suffix;
  // empty when neither is stored.
  std::u16string targetPath() const;
};

struct ShellLink {
  LinkHeader header;
  bool hasIdList = false;
  std::vector<std::uint8_t> idList;  // the serialised list, with its terminator
  std::optional<LinkInfo> info;
  std::u16string name;  // the description
  std::u16string relativePath;
  std::u16string workingDirectory;
  std::u16string arguments;
  std::u16string iconLocation;
  std::u16string environmentPath;  // the target with environment variables, "%windir%\..."
  // False when a part the flags announce ran past the data; what came before it is kept.
  bool complete = true;
};

// Reads a shortcut. Nothing, with `error` set, when the data does not start with a shell link
// header; parts after a damaged one are left out (`complete` false).
std::optional<ShellLink> readShellLink(ByteView bytes, std::string* error = nullptr);

}  // namespace korvane::formats::lnk
