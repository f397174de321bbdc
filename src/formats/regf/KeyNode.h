#pragma once
// Key node cells ("nk").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Types.h"
#include "formats/common/ByteView.h"
#include "formats/regf/Cells.h"

namespace korvane::formats::regf {

namespace key_flag {
inline constexpr std::uint16_t volatileKey = 0x0001;
inline constexpr std::uint16_t hiveExit = 0x0002;
inline constexpr std::uint16_t hiveEntry = 0x0004;  // the hive's root
inline constexpr std::uint16_t noDelete = 0x0008;
inline constexpr std::uint16_t symbolicLink = 0x0010;
inline constexpr std::uint16_t compressedName = 0x0020;  // one byte per character
inline constexpr std::uint16_t predefinedHandle = 0x0040;  // the value count holds a handle
}  // namespace key_flag

struct KeyNode {
  std::uint16_t flags = 0;
  FileTime lastWritten = 0;
  std::uint32_t parent = nilCell;
  std::uint32_t subkeyCount = 0;
  std::uint32_t subkeyList = nilCell;
  std::uint32_t valueCount = 0;
  std::uint32_t valueList = nilCell;
  std::uint32_t security = nilCell;
  std::uint32_t className = nilCell;
  std::uint16_t classNameLength = 0;  // bytes
  ByteView name;                      // the stored bytes of the name

  std::u16string nameText() const;
  // The name equals `text` when ASCII letters are folded.
  bool nameEqualsNoCase(std::u16string_view text) const;
};

// The key node in cell data `cell`, or nothing when it is not one or its name does not fit.
std::optional<KeyNode> readKeyNode(ByteView cell);

// Names stored one byte per character hold the low bytes of UTF-16 code units (Latin-1);
// the others are UTF-16LE (an odd last byte is dropped).
std::u16string decodeName(ByteView bytes, bool compressed);
bool nameEqualsNoCase(ByteView bytes, bool compressed, std::u16string_view text);

}  // namespace korvane::formats::regf
