// The sort engine: rows are ordered in place in the row block by a primary key and up to 16
// secondary keys, the visible rows ahead of the hidden ones; the command-line export sorts by
// the "/sort" keys instead.

#include <algorithm>
#include <numeric>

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

// The first four characters of a text, folded, in one number that orders as the texts do.
std::uint64_t foldedPrefix(std::u16string_view text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 4; ++i) prefix = (prefix << 16) | (i < text.size() ? foldAscii(text[i]) : 0u);
  return prefix;
}

}  // namespace

void ReportTable::sortRows(std::span<const SortKey> keys, bool visibleFirst) {
  const std::size_t count = rows_->count();
  if (count < 2) return;

  std::vector<std::uint8_t> visible;
  if (visibleFirst) {
    visible.resize(count);
    for (std::size_t i = 0; i < count; ++i) visible[i] = isRowVisible(rows_->at(i), i) ? 1 : 0;
  }

  // Texts of the keys whose list allows it, fetched once per row.
  bool anyTexts = false;
  std::vector<std::vector<std::u16string_view>> texts(keys.size());
  std::u16string scratch;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const int column = keys[k].column();
    if (column >= columnCount() || !hasStableSortText(column)) continue;
    texts[k].resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      scratch.clear();
      const std::u16string_view text = getText(rows_->at(i), column, scratch);
      if (!scratch.empty() && text.data() >= scratch.data() && text.data() <= scratch.data() + scratch.size()) {
        texts[k].clear();  // not a stable text after all: fetch per comparison
        break;
      }
      texts[k][i] = text;
    }
    anyTexts = anyTexts || !texts[k].empty();
  }

  if (!anyTexts) {
    // Every key compares rows: sort the rows themselves, which keeps the comparisons' reads
    // close together. The framework marker carries each row's visibility meanwhile.
    for (std::size_t i = 0; i < count; ++i) rows_->at(i).pending = visibleFirst && visible[i] ? 1 : 0;
    rows_->stableSort([&](const ReportRow& a, const ReportRow& b) {
      if (a.pending != b.pending) return a.pending > b.pending;
      for (SortKey key : keys) {
        const int result = compareOnKey(a, b, key);
        if (result != 0) return result < 0;
      }
      return false;
    });
    for (std::size_t i = 0; i < count; ++i) rows_->at(i).pending = 0;
    return;
  }

  struct Entry {
    std::uint64_t prefix;  // of the first key's cached text
    std::u16string_view text;  // the first key's cached text
    std::uint32_t row;
  };
  // The first key's prefix is taken after the characters every text shares (paths all begin
  // alike), so that it tells most rows apart without reading their texts.
  std::size_t shared = 0;
  if (!texts[0].empty()) {
    const std::u16string_view first = texts[0][0];
    shared = first.size();
    for (std::size_t i = 1; i < count && shared > 0; ++i) {
      const std::u16string_view text = texts[0][i];
      std::size_t same = 0;
      while (same < shared && same < text.size() && foldAscii(text[same]) == foldAscii(first[same])) ++same;
      shared = same;
    }
  }
  std::vector<Entry> entries(count);
  for (std::size_t i = 0; i < count; ++i)
    entries[i] = texts[0].empty() ? Entry{0, {}, static_cast<std::uint32_t>(i)}
                                  : Entry{foldedPrefix(texts[0][i].substr(shared)), texts[0][i], static_cast<std::uint32_t>(i)};

  // Rows equal on every key keep their order, so the same rows always sort the same way.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
    if (visibleFirst && visible[x.row] != visible[y.row]) return visible[x.row] > visible[y.row];
    for (std::size_t k = 0; k < keys.size(); ++k) {
      int result = 0;
      if (texts[k].empty()) {
        result = compareOnKey(rows_->at(x.row), rows_->at(y.row), keys[k]);
      } else {
        if (k > 0)
          result = compareNoCase(texts[k][x.row], texts[k][y.row]);
        else if (x.prefix != y.prefix)
          result = x.prefix < y.prefix ? -1 : 1;
        else if (x.text.size() <= shared + 4 && y.text.size() <= shared + 4)  // the prefixes hold both texts
          result = x.text.size() < y.text.size() ? -1 : (x.text.size() > y.text.size() ? 1 : 0);
        else
          result = compareNoCase(x.text.substr(shared), y.text.substr(shared));
        if (keys[k].descending()) result = -result;
      }
      if (result != 0) return result < 0;
    }
    return false;
  });

  std::vector<std::uint32_t> order(count);
  bool unchanged = true;
  for (std::size_t i = 0; i < count; ++i) {
    order[i] = entries[i].row;
    unchanged = unchanged && order[i] == i;
  }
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
