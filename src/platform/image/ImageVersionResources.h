#pragma once
// Version resources offline: the project's PE reader over the file of the image that a
// Windows path names.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/VersionResources.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

class ImageVersionResources final : public VersionResources {
 public:
  // Turns a Windows path into the file here that holds it; nothing when there is none.
  using PathResolver = std::function<std::optional<std::filesystem::path>(std::u16string_view)>;

  explicit ImageVersionResources(std::shared_ptr<const ImageRoot> root);
  explicit ImageVersionResources(PathResolver resolve);

  // The block as GetFileVersionInfoW fills it, room for ANSI texts and signature included.
  bool fileVersionInfo(std::u16string_view path, std::vector<std::uint8_t>& block) override;
  bool queryValue(std::span<const std::uint8_t> block, std::u16string_view subBlock,
                  std::span<const std::uint8_t>& value) override;

 private:
  PathResolver resolve_;
};

}  // namespace korvane::platform::image
