#pragma once
// The engine's row block: rows of one type kept by value, in pages. The engine sees only
// their ReportRow headers; the list that owns the rows knows their type.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "listview/ReportRow.h"

namespace korvane::listview {

class RowStore {
 public:
  virtual ~RowStore() = default;
  // Bytes per row record.
  virtual std::size_t rowSize() const = 0;
  virtual std::size_t count() const = 0;
  // Copies `row` (which must be of the block's row type) to the end and answers the copy.
  virtual ReportRow& append(const ReportRow& row) = 0;
  virtual ReportRow& at(std::size_t index) = 0;
  virtual const ReportRow& at(std::size_t index) const = 0;
  // Forgets every row; the storage stays allocated for the next load.
  virtual void clear() = 0;
  // Forgets every row and frees the storage.
  virtual void release() = 0;
  // Reorders the rows: the new row i is the old row order[i]. `order` is a permutation of
  // 0 .. count - 1.
  virtual void permute(std::span<const std::uint32_t> order) = 0;
};

// The row block of a list whose rows are `Row`s, in pages of a fixed number of rows: adding a
// row costs a copy, and a full page is never moved (a new one follows it), so a million rows
// grow without a second copy of the block.
template <class Row>
class RowBlock final : public RowStore {
  static_assert(std::is_base_of_v<ReportRow, Row>, "a row type begins with the ReportRow header");
  static_assert(std::is_trivially_copyable_v<Row>, "rows are plain records kept by value");
  static constexpr std::size_t kPageShift = 14;
  static constexpr std::size_t kPageRows = std::size_t{1} << kPageShift;

 public:
  std::size_t rowSize() const override { return sizeof(Row); }
  std::size_t count() const override { return count_; }
  ReportRow& append(const ReportRow& row) override {
    const std::size_t page = count_ >> kPageShift;
    if (page == pages_.size()) pages_.emplace_back().reserve(kPageRows);
    std::vector<Row>& rows = pages_[page];
    rows.push_back(static_cast<const Row&>(row));
    ++count_;
    return rows.back();
  }
  ReportRow& at(std::size_t index) override { return row(index); }
  const ReportRow& at(std::size_t index) const override { return row(index); }
  void clear() override {
    for (std::vector<Row>& page : pages_) page.clear();
    count_ = 0;
  }
  void release() override {
    std::vector<std::vector<Row>>().swap(pages_);
    count_ = 0;
  }
  // Follows each cycle of the permutation with one spare row: no second block.
  void permute(std::span<const std::uint32_t> order) override {
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
      if (placed[start] || order[start] == start) continue;
      const Row spare = row(start);
      std::size_t to = start;
      for (;;) {
        placed[to] = true;
        const std::size_t from = order[to];
        if (from == start) {
          row(to) = spare;
          break;
        }
        row(to) = row(from);
        to = from;
      }
    }
  }

  // Typed access for the list that owns the block.
  Row& row(std::size_t index) { return pages_[index >> kPageShift][index & (kPageRows - 1)]; }
  const Row& row(std::size_t index) const { return pages_[index >> kPageShift][index & (kPageRows - 1)]; }

 private:
  // Each page is reserved once at its full size and only filled.
  std::vector<std::vector<Row>> pages_;
  std::size_t count_ = 0;
};

}  // namespace korvane::listview
