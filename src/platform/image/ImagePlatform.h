#pragma once
// The platform of offline mode: every service reads the installation under an ImageRoot.

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

// Every service over the image. Local time is the image's own zone (UTC when it has none).
// `formats`: the date and time formats to write (the Windows build passes this machine's); the
// image's own "YYYY-MM-DD HH:MM:SS" when null. `notices` receives, one line per missing hive,
// what offline mode skips or guesses for want of it. The clock is this machine's.
Platform makeImagePlatform(std::shared_ptr<const ImageRoot> root, std::u16string programPath,
                           std::vector<std::string>* notices = nullptr, std::shared_ptr<TimeService> formats = nullptr);

}  // namespace korvane::platform::image
