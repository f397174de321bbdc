#pragma once
// The hive bins data: every cell is addressed by its offset from the start of this area.

#include <cstdint>
#include <optional>

#include "formats/common/ByteView.h"

namespace korvane::formats::regf {

// The offset that points nowhere.
inline constexpr std::uint32_t nilCell = 0xFFFFFFFFu;

class Cells {
 public:
  Cells() = default;
  explicit Cells(ByteView hiveBins) : bins_(hiveBins) {}

  // The data of the allocated cell at `offset` (its size field left out), or nothing when the
  // offset is nil, lies outside the hive bins, or does not start an allocated cell that fits.
  std::optional<ByteView> cell(std::uint32_t offset) const {
    const auto rawSize = bins_.i32(offset);
    if (!rawSize || *rawSize >= 0) return std::nullopt;  // free cells and headers are not followed
    const std::int64_t length = -static_cast<std::int64_t>(*rawSize);
    if (length < 8) return std::nullopt;
    return bins_.sub(static_cast<std::size_t>(offset) + 4, static_cast<std::size_t>(length) - 4);
  }

  std::size_t size() const { return bins_.size(); }
  ByteView bytes() const { return bins_; }

 private:
  ByteView bins_;
};

}  // namespace korvane::formats::regf
