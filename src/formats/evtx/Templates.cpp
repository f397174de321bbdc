/*
 * Parses template definitions on first use, memoizing each chunk offset's outcome, success or
 * damage, so no definition is parsed twice per chunk; parsed ops live in a pool of vectors reused
 * across chunks.
 */
#include "formats/evtx/Templates.h"

namespace korvane::formats::evtx {

void TemplateCache::reset(ByteView chunk) {
  chunk_ = chunk;
  slots_.clear();
  used_ = 0;
}

std::optional<std::uint32_t> TemplateCache::slotOf(std::uint32_t offset) {
  if (const auto found = slots_.find(offset); found != slots_.end()) {
    if (found->second < 0) return std::nullopt;
    return static_cast<std::uint32_t>(found->second);
  }
  // The data size follows the 4-byte next-definition offset and the 16-byte GUID.
  const auto size = chunk_.u32(std::size_t{offset} + 20);
  const std::size_t begin = std::size_t{offset} + kTemplateDefinitionHeaderSize;
  if (!size || !chunk_.has(begin, *size)) {
    // A damaged definition is remembered as -1, so later lookups fail at once.
    slots_.emplace(offset, -1);
    return std::nullopt;
  }
  // A new vector is added only when every pooled one is in use; clear() keeps a reused vector's
  // capacity.
  if (used_ == pool_.size()) pool_.emplace_back();
  std::vector<Op>& ops = pool_[used_];
  ops.clear();
  // A definition holds no template instance of its own.
  if (!parseFragment(chunk_, begin, begin + *size, FragmentKind::templateDefinition, ops, nullptr)) {
    slots_.emplace(offset, -1);
    return std::nullopt;
  }
  const auto slot = static_cast<std::uint32_t>(used_++);
  slots_.emplace(offset, slot);
  return slot;
}

}  // namespace korvane::formats::evtx
