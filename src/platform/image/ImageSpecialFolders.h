#pragma once
// The special folders of an offline installation's user, as SHGetSpecialFolderPathW would
// answer them on that system: from the user's "Shell Folders" values, else "User Shell
// Folders" expanded, else the profile's standard layout.

#include <memory>
#include <string>

#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

class ImageSpecialFolders {
 public:
  ImageSpecialFolders(std::shared_ptr<const ImageRoot> root, std::shared_ptr<Registry> registry,
                      std::shared_ptr<SystemInfo> system)
      : root_(std::move(root)), registry_(std::move(registry)), system_(std::move(system)) {}
  // False for numbers that name no file-system folder, or when the image has no such folder.
  bool path(int csidl, std::u16string& path) const;
  // A known folder without a number (Downloads, 3D Objects, Saved Games, ...), by its
  // identifier: the user's value of that name under "Shell Folders", else "User Shell Folders"
  // expanded, else the profile's standard layout. Any other identifier is looked up as a shell
  // extension's folder: the target folder its registration under the user's classes names.
  bool shellFolderPath(std::u16string_view id, std::u16string& path) const;

 private:
  std::u16string fromRegistry(RegistryRoot root, std::u16string_view key, std::u16string_view value) const;
  // "Shell Folders", else "User Shell Folders" expanded.
  std::u16string userFolderValue(RegistryRoot root, std::u16string_view value) const;
  std::shared_ptr<const ImageRoot> root_;
  std::shared_ptr<Registry> registry_;
  std::shared_ptr<SystemInfo> system_;
};

}  // namespace korvane::platform::image
