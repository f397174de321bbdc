#pragma once
// The resource directory of a PE file: the three-level tree (type, name, language) under the
// resource data directory, looked up by numeric IDs as FindResourceW does.

#include <cstdint>
#include <optional>

#include "formats/common/ByteView.h"
#include "formats/pe/PeHeaders.h"

namespace korvane::formats::pe {

inline constexpr std::uint16_t resourceTypeVersion = 16;  // RT_VERSION

struct ResourceData {
  std::uint16_t language = 0;
  std::uint32_t codePage = 0;
  ByteView bytes;  // the resource's data inside the file
};

// The resource of numeric `type` and `name` whose data lies in the file. Several languages are
// chosen from as FindResourceW does for a neutral request on an English (United States)
// system: neutral, then the neutral sublanguages for the user's and the system's default,
// English (United States), English, and otherwise the first language stored.
std::optional<ResourceData> findResource(ByteView file, const PeHeaders& headers, std::uint16_t type, std::uint16_t name);

}  // namespace korvane::formats::pe
