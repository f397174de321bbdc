#include "formats/regf/SubkeyList.h"

namespace korvane::formats::regf {
namespace {

// Bytes per entry of a leaf list, or 0 when the cell is not a leaf.
std::size_t leafEntrySize(ByteView cell) {
  if (cell.matches(0, "lf") || cell.matches(0, "lh")) return 8;
  if (cell.matches(0, "li")) return 4;
  return 0;
}

void appendLeaf(ByteView cell, std::size_t entrySize, std::uint32_t limit, std::vector<std::uint32_t>& out) {
  const std::size_t count = cell.u16(2).value_or(0);
  for (std::size_t i = 0; i < count && out.size() < limit; ++i) {
    const auto offset = cell.u32(4 + i * entrySize);
    if (!offset) return;  // the list claims more entries than its cell holds
    out.push_back(*offset);
  }
}

}  // namespace

void appendSubkeyCells(const Cells& cells, std::uint32_t list, std::uint32_t limit, std::vector<std::uint32_t>& out) {
  const auto cell = cells.cell(list);
  if (!cell || out.size() >= limit) return;
  if (const std::size_t entrySize = leafEntrySize(*cell)) {
    appendLeaf(*cell, entrySize, limit, out);
    return;
  }
  if (!cell->matches(0, "ri")) return;
  const std::size_t count = cell->u16(2).value_or(0);
  for (std::size_t i = 0; i < count && out.size() < limit; ++i) {
    const auto leafOffset = cell->u32(4 + i * 4);
    if (!leafOffset) return;
    const auto leaf = cells.cell(*leafOffset);
    if (!leaf) continue;
    if (const std::size_t entrySize = leafEntrySize(*leaf)) appendLeaf(*leaf, entrySize, limit, out);
  }
}

}  // namespace korvane::formats::regf
