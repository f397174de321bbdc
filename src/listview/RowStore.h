#pragma once
// The engine's row block: rows of one type kept by value, back to back. The engine sees only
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

// The row block of a list whose rows are `Row`s. Growth is geometric, so adding a row costs a
// copy and, rarely, one move of the block.
template <class Row>
class RowBlock final : public RowStore {
  static_assert(std::is_base_of_v<ReportRow, Row>, "a row type begins with the ReportRow header");
  static_assert(std::is_trivially_copyable_v<Row>, "rows are plain records kept by value");

 public:
  std::size_t rowSize() const override { return sizeof(Row); }
  std::size_t count() const override { return rows_.size(); }
  ReportRow& append(const ReportRow& row) override {
    rows_.push_back(static_cast<const Row&>(row));
    return rows_.back();
  }
  ReportRow& at(std::size_t index) override { return rows_[index]; }
  const ReportRow& at(std::size_t index) const override { return rows_[index]; }
  void clear() override { rows_.clear(); }
  void release() override { std::vector<Row>().swap(rows_); }
  // Follows each cycle of the permutation with one spare row: no second block.
  void permute(std::span<const std::uint32_t> order) override {
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
      if (placed[start] || order[start] == start) continue;
      const Row spare = rows_[start];
      std::size_t to = start;
      for (;;) {
        placed[to] = true;
        const std::size_t from = order[to];
        if (from == start) {
          rows_[to] = spare;
          break;
        }
        rows_[to] = rows_[from];
        to = from;
      }
    }
  }

  // Typed access for the list that owns the block.
  Row& row(std::size_t index) { return rows_[index]; }
  const Row& row(std::size_t index) const { return rows_[index]; }

 private:
  std::vector<Row> rows_;
};

}  // namespace korvane::listview
