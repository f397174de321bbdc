// The quick filter: which rows of the action list match the bar's text in its find mode.

#include <algorithm>

#include "actions/ActionListView.h"
#include "actions/ActionTable.h"
#include "base/StringOps.h"

namespace korvane::actions {

namespace {

constexpr std::size_t kTokenCapacity = 1023;  // 1,022 characters kept

bool isTokenMode(std::int32_t findMode) { return findMode >= 2 && findMode <= 5; }
bool needsEveryToken(std::int32_t findMode) { return findMode == 4 || findMode == 5; }

}  // namespace

std::vector<std::u16string> quickFilterTokens(std::u16string_view text, std::int32_t findMode) {
  std::vector<std::u16string> tokens;
  if (!isTokenMode(findMode)) return tokens;
  const std::u16string_view separator = (findMode == 2 || findMode == 4) ? u" " : u",";
  std::size_t position = 0;
  std::u16string token;
  while (nextToken(text, position, token, kTokenCapacity, separator, {})) tokens.push_back(token);
  return tokens;
}

void ActionTable::filterRows(const config::QuickFilterSettings& settings) {
  // Any mode outside 2 to 5, such as 7, searches the whole text as mode 1 does.
  filterMode_ = isTokenMode(settings.findMode) ? settings.findMode : 1;
  copyBounded(filterText_, config::QuickFilterSettings::kTextCapacity, settings.text);
  const bool hideMatching = settings.showHide == 2;

  filterColumns_.clear();
  if (settings.columnsMode == 2) {
    // Recomputed first so that columnsMode 2 searches the columns as they are laid out now.
    recomputeVisibleColumns();
    filterColumns_.assign(visibleColumns().begin(), visibleColumns().end());
  } else {
    for (int column = 0; column < columnCount(); ++column) filterColumns_.push_back(column);
  }

  if (isTokenMode(filterMode_)) {
    // Tokens and their flags are rebuilt only in token modes; mode 1 returns before reading them.
    filterTokens_.release();
    for (const std::u16string& token : quickFilterTokens(filterText_, filterMode_)) filterTokens_.add(token);
    tokenFound_.assign(static_cast<std::size_t>(filterTokens_.count()), 0);
  }

  for (std::size_t i = 0; i < rows_.count(); ++i) {
    ActionRow& row = rows_.row(i);
    // An empty text shows every row, whatever showHide says.
    if (filterText_.empty()) {
      row.setHiddenByFilter(false);
      continue;
    }
    const bool matches = matchesQuickFilter(row);
    // showHide 2 inverts the answer, so the matching rows are the hidden ones.
    row.setHiddenByFilter(hideMatching ? matches : !matches);
  }
}

bool ActionTable::matchesQuickFilter(const ActionRow& row) {
  const bool everyToken = needsEveryToken(filterMode_);
  const int tokenCount = filterTokens_.count();
  // The flags are reset for each row only in modes 4 and 5; modes 2 and 3 return on the first
  // token found.
  if (everyToken) std::fill(tokenFound_.begin(), tokenFound_.end(), 0);
  int found = 0;

  for (const int column : filterColumns_) {
    // Emptied for each cell, since getText may build the cell's text in it.
    filterScratch_.clear();
    const std::u16string_view cell = getText(row, column, filterScratch_);
    if (filterMode_ == 1) {
      if (findTextNoCase(cell, filterText_) >= 0) return true;
      continue;
    }
    for (int t = 0; t < tokenCount; ++t) {
      // A token already found in an earlier cell is not searched for again.
      if (everyToken && tokenFound_[static_cast<std::size_t>(t)]) continue;
      if (findTextNoCase(cell, filterTokens_.getOrEmpty(t)) < 0) continue;
      if (!everyToken) return true;
      tokenFound_[static_cast<std::size_t>(t)] = 1;
      // Every token found: the remaining cells cannot change the answer.
      if (++found == tokenCount) return true;
    }
  }
  // With no tokens, found and tokenCount are both 0, so modes 4 and 5 match every row while modes
  // 2 and 3 match none.
  return everyToken && found == tokenCount;
}

}  // namespace korvane::actions
