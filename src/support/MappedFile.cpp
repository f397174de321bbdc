#include "support/MappedFile.h"

#include "platform/Platform.h"

namespace korvane {

bool MappedFile::openMapped(std::u16string_view path) {
  closeMapped();
  mapping_ = platform::current().files->mapReadOnly(path);
  if (!mapping_) return false;
  view_ = mapping_->bytes();
  if (view_.empty()) {
    closeMapped();
    return false;
  }
  return true;
}

const std::uint8_t* MappedFile::range(std::size_t offset, std::size_t length) const {
  if (view_.empty() || offset >= view_.size() || length >= view_.size() - offset) return nullptr;
  return view_.data() + offset;
}

void MappedFile::adopt(std::span<const std::uint8_t> block) {
  mapping_.reset();
  view_ = block;
}

void MappedFile::closeMapped() {
  mapping_.reset();
  view_ = {};
}

}  // namespace korvane
