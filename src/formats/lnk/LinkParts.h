#pragma once
// The readers of the shortcut's parts, each over the bytes of its own structure.

#include <optional>
#include <string>

#include "formats/common/ByteView.h"
#include "formats/lnk/ShellLink.h"

namespace korvane::formats::lnk::detail {

// The LinkInfo structure (its bytes exactly, as its size field declares).
std::optional<LinkInfo> readLinkInfo(ByteView bytes);

// The extra data blocks from `bytes` on, up to the terminal block; fills what the link keeps.
// False when a block runs past the data.
bool readExtraData(ByteView bytes, ShellLink& link);

// Text stored as 8-bit characters of the ANSI code page.
std::u16string ansiText(ByteView bytes);

}  // namespace korvane::formats::lnk::detail
