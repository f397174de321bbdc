#pragma once
// A read-only view of a whole file whose every access is bounds-tested, and which can adopt a
// decompressed block in place of the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/FileSystem.h"

namespace korvane {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { closeMapped(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the whole file (sharing read and write); false when it cannot be opened or is empty.
  bool openMapped(std::u16string_view path);
  // The bytes at [offset, offset + length), or null. A range must end strictly before the end of
  // the view: one that ends exactly at the end is refused, as the readers have always relied on.
  // Length 0 asks only that the offset lies inside.
  const std::uint8_t* range(std::size_t offset, std::size_t length) const;
  // Closes the file and views `block` instead; the block stays owned by the caller.
  void adopt(std::span<const std::uint8_t> block);
  // Unmaps the file (nothing for an adopted block).
  void closeMapped();

  std::size_t size() const { return view_.size(); }
  std::span<const std::uint8_t> bytes() const { return view_; }

 private:
  std::unique_ptr<platform::MappedView> mapping_;
  std::span<const std::uint8_t> view_;
};

}  // namespace korvane
