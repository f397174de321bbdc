#pragma once
// The platform of offline mode: every service reads the installation under an ImageRoot.

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

// Every service over the image. Time-zone rules and the clock are this machine's (the Windows
// build replaces them with its own).
Platform makeImagePlatform(std::shared_ptr<const ImageRoot> root, std::u16string programPath);

}  // namespace korvane::platform::image
