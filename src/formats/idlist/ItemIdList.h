#pragma once
// A serialised item-ID list: items of a 16-bit size (the size field included) and their bytes,
// ended by a zero size or by the end of the data.

#include <vector>

#include "formats/common/ByteView.h"

namespace korvane::formats::idlist {

// The items of the list, each with its size field. An item whose size is below 2 ends the
// list, as does one running past the data (it is left out); `complete` says whether the list
// ended cleanly (a zero size or exactly at the end).
struct ItemSplit {
  std::vector<ByteView> items;
  bool complete = true;
};
ItemSplit splitItems(ByteView list);

}  // namespace korvane::formats::idlist
