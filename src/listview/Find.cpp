// The find dialog's search over the list: which rows match a query, and Find Next.

#include "listview/ReportListView.h"

#include <algorithm>

#include "base/StringOps.h"
#include "base/Text.h"

namespace korvane::listview {

bool ReportListView::rowMatchesFind(const ReportRow& row, const FindQuery& query) const {
  const std::u16string_view wanted = query.text;
  for (int column = 0; column < columnCount(); ++column) {
    if (!isColumnSearchable(column)) continue;
    // The cell's text may be built in findScratch_, so the buffer is cleared before each column
    // and the view is used before the next call.
    findScratch_.clear();
    const std::u16string_view cell = getText(row, column, findScratch_);
    bool matched = false;
    // A whole-word query must equal the entire cell; otherwise it may appear anywhere in it.
    if (query.wholeWord)
      matched = query.matchCase ? cell == wanted : equalsNoCase(cell, wanted);
    else
      matched = (query.matchCase ? korvane::findText(cell, wanted) : findTextNoCase(cell, wanted)) >= 0;
    if (matched) return true;
  }
  return false;
}

bool ReportListView::findNext(const FindQuery& query) {
  // The query text is remembered (cut to kFindTextCapacity) even when nothing matches.
  copyBounded(findText_, kFindTextCapacity, query.text);
  const int count = std::min(itemCount(), rowCount());
  if (count <= 0) return false;

  const int selected = firstSelectedItem();
  int start = 0;
  if (selected >= 0) start = query.down ? selected + 1 : selected - 1;
  // Wraps the start into 0..count-1. For example, searching up from item 0 gives -1, which becomes
  // count-1; searching down from the last item gives count, which becomes 0.
  start = (start % count + count) % count;

  for (int k = 0; k < count; ++k) {
    // Visits each item exactly once, moving down or up from start and wrapping at either end.
    const int item = query.down ? (start + k) % count : (start - k + count) % count;
    if (!rowMatchesFind(rowOfItem(item), query)) continue;
    deselectAll();
    if (control_) control_->ensureVisible(item);
    const std::uint32_t state = item_state::focused | item_state::selected;
    setItemState(item, state, state);
    return true;
  }
  return false;
}

}  // namespace korvane::listview
