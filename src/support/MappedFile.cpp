/*
 * Holds either an owned window read from the start of a file or a view of a caller's block; every
 * read goes through range's bounds test on the current view.
 */
#include "support/MappedFile.h"

#include <algorithm>

#include "platform/Platform.h"

namespace korvane {

bool MappedFile::openMapped(std::u16string_view path, std::size_t limit) {
  closeMapped();
  const auto file = platform::current().files->openForReading(path);
  if (!file || file->size() == 0) return false;
  // A 100-byte file with limit 64 reads 64 bytes; a limit above kWindowLimit is capped by it.
  window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), std::min(limit, kWindowLimit))));
  if (!file->readAt(0, window_)) {
    closeMapped();
    return false;
  }
  view_ = window_;
  return true;
}

const std::uint8_t* MappedFile::range(std::size_t offset, std::size_t length) const {
  // Subtracting instead of adding cannot overflow: with size 10 and offset 4, length 6 is refused
  // and length 5 accepted.
  if (view_.empty() || offset >= view_.size() || length >= view_.size() - offset) return nullptr;
  return view_.data() + offset;
}

void MappedFile::adopt(std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t>().swap(window_);
  view_ = block;
}

void MappedFile::closeMapped() {
  std::vector<std::uint8_t>().swap(window_);
  view_ = {};
}

}  // namespace korvane
