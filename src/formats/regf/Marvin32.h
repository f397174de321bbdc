#pragma once
// Marvin32, the seeded hash that guards the entries of new-format transaction logs.

#include <cstdint>

#include "formats/common/ByteView.h"

namespace korvane::formats::regf {

// The seed Windows uses for log entries (bytes 82 EF 4D 88 7A 4E 55 C5).
inline constexpr std::uint64_t logEntrySeed = 0x82EF4D887A4E55C5ull;

std::uint64_t marvin32(ByteView bytes, std::uint64_t seed = logEntrySeed);

}  // namespace korvane::formats::regf
