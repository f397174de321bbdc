#pragma once
// Sub-key lists: index leaves ("li"), fast leaves ("lf"), hash leaves ("lh") and the index
// root ("ri") that splits a long list into leaves.

#include <cstdint>
#include <vector>

#include "formats/regf/Cells.h"

namespace korvane::formats::regf {

// Appends to `out` the key node offsets that the list at `list` holds, in stored order, at
// most `limit` of them. A damaged leaf loses only its own entries; an index root that points
// to another index root is not followed.
void appendSubkeyCells(const Cells& cells, std::uint32_t list, std::uint32_t limit, std::vector<std::uint32_t>& out);

}  // namespace korvane::formats::regf
