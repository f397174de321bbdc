#pragma once
// A bounds-tested view of the start of a file, read in one window through the platform, which
// can adopt a decompressed block in place of the file. For the small formats read whole
// (prefetch files, crash dump headers): at most kWindowLimit bytes are read, so a huge or
// misnamed file costs a bounded amount of memory and never the whole address space.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace korvane {

class MappedFile {
 public:
  static constexpr std::size_t kWindowLimit = 64u << 20;

  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Reads the file's first min(size, limit) bytes (the file shared for reading and writing);
  // false when it cannot be opened or read, or is empty.
  bool openMapped(std::u16string_view path, std::size_t limit = kWindowLimit);
  // The bytes at [offset, offset + length), or null. A range must end strictly before the end of
  // the view: one that ends exactly at the end is refused, as the readers have always relied on.
  // Length 0 asks only that the offset lies inside.
  const std::uint8_t* range(std::size_t offset, std::size_t length) const;
  // Views `block` instead of the file; the block stays owned by the caller.
  void adopt(std::span<const std::uint8_t> block);
  // Lets the window go (nothing for an adopted block).
  void closeMapped();

  std::size_t size() const { return view_.size(); }
  std::span<const std::uint8_t> bytes() const { return view_; }

 private:
  std::vector<std::uint8_t> window_;
  std::span<const std::uint8_t> view_;
};

}  // namespace korvane
