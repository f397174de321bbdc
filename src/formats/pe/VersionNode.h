#pragma once
// One node of a version resource (VS_VERSIONINFO and everything below it: StringFileInfo,
// StringTable, String, VarFileInfo, Var), 32-bit layout: wLength, wValueLength, wType, a
// NUL-terminated UTF-16 key, the value at the next 4-byte boundary, then the children, each at
// a 4-byte boundary, up to wLength.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/common/ByteView.h"

namespace korvane::formats::pe {

class VersionNode {
 public:
  // The node at `offset` in `block`; nothing when its header or key do not fit. Its extent is
  // cut to `end` (the parent's end) and to the block.
  static std::optional<VersionNode> at(ByteView block, std::size_t offset, std::size_t end);

  const std::u16string& key() const { return key_; }
  bool isText() const { return type_ == 1; }
  // wValueLength as stored: characters for text, bytes otherwise.
  std::uint16_t valueLength() const { return valueLength_; }
  // The value's bytes, cut to the node (for text, all wValueLength characters, NULs included).
  ByteView value() const;
  // The value read as text the way callers of VerQueryValueW read it: the characters from the
  // value's start up to the first NUL (or the node's end), whatever non-zero wValueLength says.
  ByteView text() const;

  // The child whose key equals `key`, ignoring case; nothing when there is none or a child
  // before it is malformed.
  std::optional<VersionNode> child(std::u16string_view key) const;
  // Calls `visit` for each child in order until it returns false.
  template <typename Visit>
  void forEachChild(Visit&& visit) const {
    std::size_t offset = childrenOffset_;
    while (offset < end_) {
      const auto node = at(block_, offset, end_);
      if (!node || node->length_ == 0) return;
      if (!visit(*node)) return;
      offset += (std::size_t{node->length_} + 3) & ~std::size_t{3};
    }
  }

 private:
  ByteView block_;
  std::size_t offset_ = 0;
  std::size_t end_ = 0;  // one past the node's last byte
  std::uint16_t length_ = 0;
  std::uint16_t valueLength_ = 0;
  std::uint16_t type_ = 0;
  std::u16string key_;
  std::size_t valueOffset_ = 0;
  std::size_t childrenOffset_ = 0;
};

}  // namespace korvane::formats::pe
