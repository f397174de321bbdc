/*
 * Keeps one width/position pair per column and converts it to and from a flat little-endian array
 * of four bytes per column. It also tells whether the layout may be applied to a control.
 */
#include "listview/ColumnLayout.h"

namespace korvane::listview {

ColumnLayout::ColumnLayout(std::size_t count) : entries_(count) {
  for (std::size_t j = 0; j < count; ++j) entries_[j] = Entry{100, static_cast<std::int16_t>(j)};
}

void ColumnLayout::clear() {
  for (auto& entry : entries_) entry = Entry{};
}

std::vector<std::uint8_t> ColumnLayout::toBytes() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(entries_.size() * 4);
  for (const auto& entry : entries_) {
    // The cast to unsigned 16 bits keeps the two's-complement bits, so a width of -1 is stored as
    // FF FF and read back as -1 by fromBytes.
    const auto width = static_cast<std::uint16_t>(entry.width);
    const auto position = static_cast<std::uint16_t>(entry.position);
    bytes.push_back(static_cast<std::uint8_t>(width & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(width >> 8));
    bytes.push_back(static_cast<std::uint8_t>(position & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(position >> 8));
  }
  return bytes;
}

void ColumnLayout::fromBytes(std::span<const std::uint8_t> bytes) {
  // A short value leaves the later entries unchanged. For example, 10 bytes for three columns
  // update only entries 0 and 1.
  for (std::size_t j = 0; j < entries_.size() && 4 * j + 4 <= bytes.size(); ++j) {
    const std::uint8_t* b = bytes.data() + 4 * j;
    entries_[j].width = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    entries_[j].position = static_cast<std::int16_t>(b[2] | (b[3] << 8));
  }
}

bool ColumnLayout::isUsable() const {
  int atZero = 0;
  for (const auto& entry : entries_)
    if (entry.position == 0) ++atZero;
  // An all-zero layout from clear has every entry at position 0, so any layout of two or more
  // columns is then rejected.
  return atZero < 2;
}

}  // namespace korvane::listview
