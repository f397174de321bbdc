#pragma once
// Key value cells ("vk") and where their data lies: in the value cell itself, in one data
// cell, or in the segments of a big data record ("db").

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/common/ByteView.h"
#include "formats/regf/Cells.h"

namespace korvane::formats::regf {

namespace value_flag {
inline constexpr std::uint16_t compressedName = 0x0001;
}

// Data longer than this goes into big data segments (hives of version 1.4 and later).
inline constexpr std::uint32_t bigDataSegmentSize = 16344;

struct KeyValue {
  std::uint16_t flags = 0;
  std::uint32_t type = 0;
  std::uint32_t storedSize = 0;  // with the "data inline" bit
  std::uint32_t dataOffset = nilCell;
  ByteView inlineBytes;  // the four bytes of the data offset field
  ByteView name;         // the stored bytes of the name; empty for the default value

  std::uint32_t dataSize() const { return storedSize & 0x7FFFFFFFu; }
  bool dataInline() const { return (storedSize & 0x80000000u) != 0; }
  bool compressedName() const { return (flags & value_flag::compressedName) != 0; }
};

// The key value in cell data `cell`, or nothing when it is not one or its name does not fit.
std::optional<KeyValue> readKeyValue(ByteView cell);

// The value's data, exactly as many bytes as it declares. Inline and single-cell data are
// views into the hive; big data is assembled into `scratch`. Nothing when a cell it needs is
// missing, too small or of the wrong kind.
std::optional<ByteView> readValueData(const Cells& cells, const KeyValue& value, std::uint32_t minorVersion,
                                      std::vector<std::uint8_t>& scratch);
// The same checks as readValueData without copying anything.
bool valueDataIntact(const Cells& cells, const KeyValue& value, std::uint32_t minorVersion);

}  // namespace korvane::formats::regf
