// The sort engine: rows are ordered in place in the row block by a primary key and up to 16
// secondary keys, the visible rows ahead of the hidden ones; the command-line export sorts by
// the "/sort" keys instead.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "listview/ReportListView.h"
#include "listview/ReportTable.h"

namespace korvane::listview {
namespace {

constexpr std::size_t kMaxSecondaryKeys = 16;

}  // namespace

int ReportTable::compareOnKey(const ReportRow& a, const ReportRow& b, SortKey key) const {
  const int column = key.column();
  if (column >= columnCount()) return 0;
  int result = compare(a, b, column);
  if (result == kCompareTexts) {
    compareTextB_.clear();
    const std::u16string_view textB = getText(b, column, compareTextB_);
    compareTextA_.clear();
    const std::u16string_view textA = getText(a, column, compareTextA_);
    result = compareNoCase(textA, textB);
  }
  result = result < 0 ? -1 : (result > 0 ? 1 : 0);
  return key.descending() ? -result : result;
}

namespace {

// Texts ranked by their folded characters (compareNoCase's order) without comparing whole
// texts: entries are sorted by their next four folded characters ("digits") at a depth, and
// each group whose digits agree is sorted again further on, after the characters every text of
// the group shares. Reads each text a few characters at a time, close to where it last read.
struct TextEntry {
  std::uint64_t digits;  // four folded characters from the depth, 0 past the end
  const char16_t* characters;  // the row's text
  std::uint32_t size;
  std::uint32_t row;

  std::u16string_view text() const { return {characters, size}; }
  // How much of the text the digits from `depth` hold (a text that ends there sorts first).
  std::size_t held(std::size_t depth) const { return std::min<std::size_t>(size, depth + 4); }
};

// Below this many texts a group is sorted by comparing its texts.
constexpr std::size_t kSmallGroup = 24;

// `entries` holds each row's text; ranks[row] receives its rank.
void rankTexts(std::vector<TextEntry>& entries, std::vector<std::uint32_t>& ranks, std::uint32_t& distinct) {
  const std::size_t count = entries.size();
  // groupStart[i]: entries[i] begins a group of equal texts once every group is final.
  std::vector<std::uint8_t> groupStart(count, 0);
  struct Range {
    std::size_t begin, end, depth;  // the texts of the range agree on their first `depth` characters
  };
  std::vector<Range> pending{{0, count, 0}};
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    const std::size_t size = range.end - range.begin;
    TextEntry* const first = entries.data() + range.begin;
    if (size == 1) {
      groupStart[range.begin] = 1;
      continue;
    }
    std::size_t depth = range.depth;
    if (size <= kSmallGroup) {
      std::sort(first, first + size, [&](const TextEntry& x, const TextEntry& y) {
        return compareNoCase(x.text().substr(depth), y.text().substr(depth)) < 0;
      });
      groupStart[range.begin] = 1;
      for (std::size_t i = 1; i < size; ++i)
        groupStart[range.begin + i] =
            compareNoCase(first[i - 1].text().substr(depth), first[i].text().substr(depth)) != 0;
      continue;
    }
    // Skip what every text of the range shares (paths all begin alike).
    const std::u16string_view model = first[0].text();
    std::size_t shared = model.size() - depth;
    for (std::size_t i = 1; i < size && shared > 0; ++i) {
      const std::u16string_view text = first[i].text();
      std::size_t same = 0;
      const std::size_t most = std::min(shared, text.size() - depth);
      while (same < most && foldAscii(text[depth + same]) == foldAscii(model[depth + same])) ++same;
      shared = same;
    }
    depth += shared;
    for (std::size_t i = 0; i < size; ++i) {
      const std::u16string_view text = first[i].text();
      std::uint64_t digits = 0;
      for (std::size_t k = 0; k < 4; ++k)
        digits = (digits << 16) | (depth + k < text.size() ? foldAscii(text[depth + k]) : 0u);
      first[i].digits = digits;
    }
    std::sort(first, first + size, [depth](const TextEntry& x, const TextEntry& y) {
      return x.digits != y.digits ? x.digits < y.digits : x.held(depth) < y.held(depth);
    });
    auto same = [depth](const TextEntry& x, const TextEntry& y) {
      return x.digits == y.digits && x.held(depth) == y.held(depth);
    };
    for (std::size_t i = 0; i < size;) {
      std::size_t j = i + 1;
      while (j < size && same(first[j], first[i])) ++j;
      if (first[i].size < depth + 4 || j - i == 1)
        groupStart[range.begin + i] = 1;  // the texts end here: all equal (or one alone)
      else
        pending.push_back({range.begin + i, range.begin + j, depth + 4});
      i = j;
    }
  }
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (groupStart[i] && i > 0) ++rank;
    ranks[entries[i].row] = rank;
  }
  distinct = rank + 1;
}

// Reorders `order` by the rows' ranks; rows of equal rank keep their order (one counting pass).
void sortByRank(std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& spare,
                const std::vector<std::uint32_t>& ranks, std::uint32_t distinct) {
  std::vector<std::uint32_t> starts(static_cast<std::size_t>(distinct) + 1, 0);
  for (std::uint32_t row : order) ++starts[ranks[row] + 1];
  for (std::size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
  spare.resize(order.size());
  for (std::uint32_t row : order) spare[starts[ranks[row]]++] = row;
  order.swap(spare);
}

}  // namespace

bool ReportTable::rankByTexts(int column, std::vector<std::uint32_t>& ranks, std::uint32_t& distinct) const {
  const std::size_t count = rows_->count();
  std::vector<TextEntry> entries(count);
  std::u16string scratch;
  for (std::size_t i = 0; i < count; ++i) {
    scratch.clear();
    const std::u16string_view text = getText(rows_->at(i), column, scratch);
    if (!scratch.empty() && text.data() >= scratch.data() && text.data() <= scratch.data() + scratch.size())
      return false;  // not a stable text after all: compare the rows
    entries[i] = TextEntry{0, text.data(), static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(i)};
  }
  rankTexts(entries, ranks, distinct);
  return true;
}

std::uint32_t ReportTable::rankRows(int column, std::vector<std::uint32_t>& ranks) const {
  const std::size_t count = rows_->count();
  ranks.assign(count, 0);
  if (column >= columnCount()) return 1;  // compares equal

  std::uint32_t distinct = 0;
  if (hasStableSortText(column) && rankByTexts(column, ranks, distinct)) return distinct;

  std::vector<SortValue> values(count);
  if (sortValues(column, values)) {
    std::vector<std::uint32_t> sorted(count);
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t x, std::uint32_t y) { return values[x] < values[y]; });
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0 && values[sorted[i - 1]] != values[sorted[i]]) ++rank;
      ranks[sorted[i]] = rank;
    }
    return rank + 1;
  }
  std::vector<SortValue>().swap(values);

  // The table's own comparison, row against row.
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  const SortKey key = SortKey::of(column);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    return compareOnKey(rows_->at(x), rows_->at(y), key) < 0;
  });
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && compareOnKey(rows_->at(order[i - 1]), rows_->at(order[i]), key) != 0) ++rank;
    ranks[order[i]] = rank;
  }
  return rank + 1;
}

// Each key ranks the rows; the rows are then ordered by rank one key at a time, the last key
// first, each pass keeping the order of rows of equal rank, so that rows equal on every key
// keep their order and the same rows always sort the same way.
void ReportTable::sortRows(std::span<const SortKey> keys, bool visibleFirst) {
  const std::size_t count = rows_->count();
  if (count < 2) return;

  std::vector<std::uint32_t> order(count), spare, ranks;
  std::iota(order.begin(), order.end(), 0u);
  for (std::size_t k = keys.size(); k-- > 0;) {
    const std::uint32_t distinct = rankRows(keys[k].column(), ranks);
    if (distinct < 2) continue;
    if (keys[k].descending())
      for (std::uint32_t& rank : ranks) rank = distinct - 1 - rank;
    sortByRank(order, spare, ranks, distinct);
  }
  if (visibleFirst) {
    ranks.resize(count);
    bool anyHidden = false;
    for (std::size_t i = 0; i < count; ++i) {
      ranks[i] = isRowVisible(rows_->at(i), i) ? 0 : 1;
      anyHidden = anyHidden || ranks[i] != 0;
    }
    if (anyHidden) sortByRank(order, spare, ranks, 2);
  }

  bool unchanged = true;
  for (std::size_t i = 0; i < count && unchanged; ++i) unchanged = order[i] == i;
  if (!unchanged) rows_->permute(order);
}

void ReportTable::setSort(SortKey key, bool keepDirection, bool addSecondary) {
  if (addSecondary) {
    if (!secondary_.empty() && secondary_.back().column() == key.column())
      secondary_.back() = secondary_.back().flipped();
    else if (secondary_.size() < kMaxSecondaryKeys)
      secondary_.push_back(SortKey::of(key.column()));
  } else {
    secondary_.clear();
    if (!keepDirection) key = primary_.column() == key.column() ? primary_.flipped() : SortKey::of(key.column());
    primary_ = key;
    showSortMark();
  }
  std::vector<SortKey> keys;
  keys.reserve(secondary_.size() + 1);
  keys.push_back(primary_);
  keys.insert(keys.end(), secondary_.begin(), secondary_.end());
  sortRows(keys, true);
  redrawAll();
}

void ReportTable::resort() {
  if (secondary_.empty()) {
    setSort(primary_, true, false);
    return;
  }
  std::vector<SortKey> keys;
  keys.push_back(primary_);
  keys.insert(keys.end(), secondary_.begin(), secondary_.end());
  sortRows(keys, true);
  redrawAll();
}

void ReportTable::addSortKeyByName(std::u16string_view text, bool descending) {
  commandLineKeys_.push_back(SortKey::of(std::max(sortColumnOfName(text), 0), descending));
}

int ReportTable::sortColumnOfName(std::u16string_view text) {
  recomputeVisibleColumns();
  if (!text.empty() && text[0] >= u'0' && text[0] <= u'9' && text.size() < 3) {
    int value = 0;
    for (char16_t c : text) {
      if (c < u'0' || c > u'9') break;
      value = value * 10 + (c - u'0');
    }
    return value < static_cast<int>(visibleColumns_.size()) ? visibleColumns_[static_cast<std::size_t>(value)] : -1;
  }
  int exact = -1;
  int partial = -1;
  for (int c = 0; c < columnCount(); ++c) {
    const std::u16string& display = columns_[static_cast<std::size_t>(c)].title;
    const std::u16string& builtIn = exportColumns_[static_cast<std::size_t>(c)].title;
    if (equalsNoCase(display, text) || equalsNoCase(builtIn, text)) exact = c;
    if (findTextNoCase(display, text) >= 0 || findTextNoCase(builtIn, text) >= 0) partial = c;
  }
  return exact >= 0 ? exact : partial;
}

void ReportTable::sortForExport(bool noSort) {
  if (noSort) return;
  if (commandLineKeys_.empty()) {
    const SortKey primary[] = {primary_};
    sortRows(primary, false);
  } else {
    sortRows(commandLineKeys_, false);
  }
}

}  // namespace korvane::listview
