#include "platform/image/ImagePlatform.h"

#include "platform/image/ImageFileSystem.h"
#include "platform/image/ImageSystem.h"
#include "platform/image/PosixTime.h"

namespace korvane::platform::image {

Platform makeImagePlatform(std::shared_ptr<const ImageRoot> root, std::u16string programPath) {
  Platform platform;
  platform.files = std::make_shared<ImageFileSystem>(root);
  platform.volumes = std::make_shared<ImageVolumes>(root);
  platform.system = std::make_shared<ImageSystemInfo>(root, std::move(programPath));
  platform.time = std::make_shared<PosixTimeService>();
  platform.clock = std::make_shared<SystemClock>();
  return platform;
}

}  // namespace korvane::platform::image
