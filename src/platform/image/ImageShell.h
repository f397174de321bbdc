#pragma once
// The shell of an offline installation: shortcut targets and item-ID lists resolved by the
// project's readers, as IShellLinkW::GetPath and SHGetPathFromIDListW answer them.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Shell.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

class ImageShell final : public Shell {
 public:
  // Shortcut files are the installation's files under `root`.
  explicit ImageShell(std::shared_ptr<const ImageRoot> root);
  // Shortcut files are looked up under a folder of this machine that stands for the system
  // drive: "C:\Users\a\x.lnk" is `driveRoot`/Users/a/x.lnk.
  explicit ImageShell(std::filesystem::path driveRoot);

  // The target of the shortcut: its link information, else its item-ID list, else its
  // environment path expanded with the image's environment. False when the file cannot be read,
  // is no shortcut, or its target is not in the file system.
  bool shortcutTarget(std::u16string_view linkPath, std::u16string& target) override;
  // The same, with the target's attributes, times and size as the shortcut's header stores them.
  bool shortcutTarget(std::u16string_view linkPath, std::u16string& target, FindRecord& targetData) override;
  // False for items outside the file system, and (as the call with its MAX_PATH buffer) for
  // paths of 260 characters or more.
  bool pathFromIdList(std::span<const std::uint8_t> idList, std::u16string& path) override;
  // The image user's special folders, through the lookup given with setSpecialFolders (false
  // without one). Item-ID lists that start from such a folder resolve through it too.
  bool specialFolderPath(int csidl, std::u16string& path) override;
  void setSpecialFolders(std::function<bool(int, std::u16string&)> lookup) { specialFolders_ = std::move(lookup); }
  // Known folders and extension folders by identifier, through the lookup given with
  // setShellFolders (false without one).
  bool shellFolderPath(std::u16string_view id, std::u16string& path) override;
  void setShellFolders(std::function<bool(std::u16string_view, std::u16string&)> lookup) {
    shellFolders_ = std::move(lookup);
  }

 private:
  std::optional<std::filesystem::path> hostFileOf(std::u16string_view windowsPath) const;

  std::shared_ptr<const ImageRoot> root_;
  std::optional<std::filesystem::path> driveRoot_;
  std::function<bool(int, std::u16string&)> specialFolders_;
  std::function<bool(std::u16string_view, std::u16string&)> shellFolders_;
};

}  // namespace korvane::platform::image
