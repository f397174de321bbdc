#pragma once
// Shell services: shortcut targets, item-ID lists, special folders.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace korvane::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // IPersistFile::Load then IShellLinkW::GetPath: the target's file-system path; false when the
  // shortcut cannot be read or its target is not in the file system.
  virtual bool shortcutTarget(std::u16string_view linkPath, std::u16string& target) = 0;
  // The same, with the target's data as the shortcut stores it (attributes, times, size; the
  // record GetPath fills). The default knows no stored data.
  virtual bool shortcutTarget(std::u16string_view linkPath, std::u16string& target, FindRecord& targetData) {
    targetData = FindRecord{};
    return shortcutTarget(linkPath, target);
  }
  // SHGetPathFromIDListW over a serialised item-ID list (ending with its two zero bytes or with
  // the span): false for virtual items.
  virtual bool pathFromIdList(std::span<const std::uint8_t> idList, std::u16string& path) = 0;
  // SHGetSpecialFolderPathW(csidl, no create): false when the folder is unknown.
  virtual bool specialFolderPath(int csidl, std::u16string& path) = 0;
  // The file-system folder a shell folder identifier ("{374DE290-...}") stands for: a known
  // folder (SHGetKnownFolderPath), or the target folder registered for a shell extension's
  // folder (a cloud drive's root). False when it stands for none. The default knows none.
  virtual bool shellFolderPath(std::u16string_view id, std::u16string& path) {
    path.clear();
    return false;
  }
};

}  // namespace korvane::platform
