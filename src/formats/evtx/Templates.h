#pragma once
// Template definitions: next-definition offset (4), GUID (16), data size (4), then a binary XML
// fragment with substitutions in it. A chunk stores each definition once (inline in the first
// record that uses it); later records refer to it by its offset in the chunk. Parsed definitions
// are kept for the chunk being read and dropped when the next chunk begins.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "formats/common/ByteView.h"
#include "formats/evtx/Fragment.h"

namespace korvane::formats::evtx {

inline constexpr std::size_t kTemplateDefinitionHeaderSize = 24;

struct Template {
  const Op* ops = nullptr;
  std::uint32_t count = 0;
};

class TemplateCache {
 public:
  // Forgets the previous chunk's definitions (keeping the storage).
  void reset(ByteView chunk);
  // The slot of the definition at `offset` of the chunk, parsed on first use; nothing when the
  // definition is damaged.
  std::optional<std::uint32_t> slotOf(std::uint32_t offset);
  // A slot's parsed definition; stays valid until reset, whatever is parsed meanwhile.
  Template at(std::uint32_t slot) const {
    const std::vector<Op>& ops = pool_[slot];
    return Template{ops.data(), static_cast<std::uint32_t>(ops.size())};
  }
  std::size_t size() const { return used_; }

 private:
  ByteView chunk_;
  std::unordered_map<std::uint32_t, std::int64_t> slots_;  // offset -> slot, -1 when damaged
  std::vector<std::vector<Op>> pool_;
  std::size_t used_ = 0;
};

}  // namespace korvane::formats::evtx
