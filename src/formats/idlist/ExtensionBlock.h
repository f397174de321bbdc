#pragma once
// Extension blocks that follow the fixed part of a shell item (Windows XP and later): a 16-bit
// size, a 16-bit version and a 0xBEEFxxxx signature, then the block's fields. The file-entry
// block 0xBEEF0004 holds the entry's long name.

#include <cstddef>
#include <optional>
#include <string>

#include "formats/common/ByteView.h"

namespace korvane::formats::idlist {

inline constexpr std::uint32_t kFileEntryExtension = 0xBEEF0004;

// The offset inside `item` of the first block with `signature` that starts at or after `from`
// and lies wholly inside the item; nothing when there is none.
std::optional<std::size_t> findExtensionBlock(ByteView item, std::size_t from, std::uint32_t signature);

// The long name stored in the item's 0xBEEF0004 block (searched from `from`, the end of the
// primary name); nothing when the item has no such block or the block is too old to hold one.
std::optional<std::u16string> fileEntryLongName(ByteView item, std::size_t from);

}  // namespace korvane::formats::idlist
