#pragma once
// The plain records of the report table: the row header every row begins with, a column's
// definition and its display half, and sort keys. (A column's export half and the style of an
// exported cell are the writers', in export/.)

#include <compare>
#include <cstdint>
#include <string>

namespace korvane::listview {

// The header every row record begins with. A list's own row type derives from it and adds its
// fields; rows are kept by value, so a row type holds no pointers that a copy could invalidate.
struct ReportRow {
  // Bits of `flags`.
  static constexpr std::uint16_t kHiddenByFilter = 0x0001;  // set by the quick filter

  std::uint16_t flags = 0;    // framework flags; producers store 0
  std::uint16_t pending = 0;  // framework marker; producers store 0
  std::int32_t image = -1;    // set to -1 by addRow
  std::int32_t stateImage = -1;

  bool hiddenByFilter() const { return (flags & kHiddenByFilter) != 0; }
  void setHiddenByFilter(bool hidden) {
    flags = static_cast<std::uint16_t>(hidden ? (flags | kHiddenByFilter) : (flags & ~kHiddenByFilter));
  }
};

// One entry of a list's static column table, with its title already resolved twice: the
// display text (translated when a language file is active) and the built-in text.
struct ColumnDefinition {
  std::u16string displayTitle;
  std::u16string builtInTitle;
  std::int32_t defaultWidth = 100;  // pixels
  std::int32_t textWidth = 50;      // characters in tabular text
  bool noWrap = false;              // HTML cells
};

// The display half of a column, as it is inserted into the control.
struct ColumnDescriptor {
  static constexpr std::uint32_t kInsertMask = 0x0006;  // LVCF_WIDTH | LVCF_TEXT

  std::int32_t index = 0;  // also the column's identity in sort keys
  std::uint32_t mask = kInsertMask;
  std::uint32_t format = 0;  // left aligned
  std::int32_t defaultWidth = 0;
  std::u16string title;  // display text
};

// A row's place on a column as a list computes it for a sort (ReportTable::sortValues):
// compared by `first`, then by `then`.
struct SortValue {
  std::uint64_t first = 0;
  std::uint64_t then = 0;
  friend constexpr auto operator<=>(const SortValue&, const SortValue&) = default;
};

// A column index in the low 12 bits; bit 12 (4096) means descending.
struct SortKey {
  static constexpr std::uint32_t kColumnMask = 0x0FFF;
  static constexpr std::uint32_t kDescending = 0x1000;

  std::uint32_t value = 0;

  static constexpr SortKey of(int column, bool descending = false) {
    return SortKey{(static_cast<std::uint32_t>(column) & kColumnMask) | (descending ? kDescending : 0u)};
  }
  constexpr int column() const { return static_cast<int>(value & kColumnMask); }
  constexpr bool descending() const { return (value & kDescending) != 0; }
  constexpr SortKey flipped() const { return SortKey{value ^ kDescending}; }
  friend constexpr bool operator==(SortKey, SortKey) = default;
};

}  // namespace korvane::listview
