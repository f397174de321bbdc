#pragma once
// Colours and the style of one exported HTML cell.

#include <cstdint>

namespace korvane::exporting {

// A COLORREF: 0x00BBGGRR. kNoColor (-1) means "none".
using Color = std::uint32_t;
inline constexpr Color kNoColor = 0xFFFFFFFFu;

// How one exported HTML cell is drawn; -1 (kNoColor, or a size <= 0) means "none".
struct CellStyle {
  Color background = kNoColor;
  Color textColor = kNoColor;
  std::int32_t fontSize = -1;
  bool bold = false;
};

}  // namespace korvane::exporting
