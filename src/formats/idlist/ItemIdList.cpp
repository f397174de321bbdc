/*
 * Cuts an item-ID list into items by reading each 16-bit size and moving forward by it, and marks
 * the split incomplete when a size is malformed or runs past the data.
 */
#include "formats/idlist/ItemIdList.h"

namespace korvane::formats::idlist {

ItemSplit splitItems(ByteView list) {
  ItemSplit split;
  std::size_t position = 0;
  while (position < list.size()) {
    const auto size = list.u16(position);
    if (!size) {  // one stray byte at the end
      split.complete = false;
      break;
    }
    // A zero size ends the list cleanly; any bytes after it are ignored.
    if (*size == 0) break;
    auto item = list.sub(position, *size);
    if (*size < 2 || !item) {
      split.complete = false;
      break;
    }
    split.items.push_back(*item);
    position += *size;
  }
  return split;
}

}  // namespace korvane::formats::idlist
