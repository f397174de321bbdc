#pragma once
// Serialised property stores inside shell items (Vista and later): storages of a 32-bit size,
// the signature "1SPS" and a format identifier, each holding values of a 32-bit size, a 32-bit
// property id, a reserved byte and a typed value.

#include <cstdint>
#include <optional>
#include <string>

#include "formats/common/ByteView.h"
#include "formats/idlist/Guid.h"

namespace korvane::formats::idlist {

// The text (VT_LPWSTR) of property (`format`, `id`) in any storage found inside `bytes`; nothing
// when no such property is stored.
std::optional<std::u16string> findStringProperty(ByteView bytes, const Guid& format, std::uint32_t id);

}  // namespace korvane::formats::idlist
