#pragma once
// The user's column layout as the configuration keeps it: per column, in column-index order,
// the width in pixels and the display position (0 = leftmost), each a signed 16-bit value.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvane::listview {

class ColumnLayout {
 public:
  struct Entry {
    std::int16_t width = 0;
    std::int16_t position = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Widths of 2000 pixels and more (and negative ones) are never applied to a column.
  static constexpr int kWidthLimit = 2000;

  ColumnLayout() = default;
  // `count` entries of width 100 with position = index: the layout before any is read.
  explicit ColumnLayout(std::size_t count);

  std::size_t size() const { return entries_.size(); }
  Entry& operator[](std::size_t column) { return entries_[column]; }
  const Entry& operator[](std::size_t column) const { return entries_[column]; }
  std::span<const Entry> entries() const { return entries_; }
  // Every entry width 0, position 0 (before the control is read).
  void clear();

  // The persisted value: entry j at bytes 4j .. 4j+3 (width low, width high, position low,
  // position high).
  std::vector<std::uint8_t> toBytes() const;
  // Takes the entries from such a value; entries it does not cover fully keep their values.
  void fromBytes(std::span<const std::uint8_t> bytes);

  // False when two or more entries claim position 0 (an all-zero layout among them): such a
  // layout is never applied.
  bool isUsable() const;
  // Whether the entry's width may be applied to its column (0 <= width < 2000).
  static bool widthApplies(std::int16_t width) { return width >= 0 && width < kWidthLimit; }

  friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace korvane::listview
