/*
 * Parses version-resource nodes lazily. at reads one node's header and key and works out where its
 * value and children start. value, text and child read from the shared block only when they are
 * called. child searches through forEachChild, so one malformed child ends the search.
 */
#include "formats/pe/VersionNode.h"

#include <algorithm>

#include "base/Text.h"

namespace korvane::formats::pe {
namespace {

std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace

std::optional<VersionNode> VersionNode::at(ByteView block, std::size_t offset, std::size_t end) {
  ByteCursor header(block, offset);
  VersionNode node;
  node.length_ = header.u16();
  node.valueLength_ = header.u16();
  node.type_ = header.u16();
  if (!header.ok()) return std::nullopt;
  node.block_ = block;
  node.offset_ = offset;
  // The node's end is the smallest of its wLength, the parent's end and the block's size, so a
  // child never reads past its parent.
  node.end_ = std::min({offset + node.length_, end, block.size()});

  // The key must end with its NUL inside the node.
  std::size_t position = offset + 6;
  for (;;) {
    // A key with no NUL before the node's end makes the whole node invalid.
    if (position + 2 > node.end_) return std::nullopt;
    const char16_t c = static_cast<char16_t>(*block.u16(position));
    position += 2;
    if (c == 0) break;
    node.key_ += c;
  }
  // Offsets are aligned relative to the block; for example, a key ending at 0x2A puts the value at
  // 0x2C.
  node.valueOffset_ = align4(position);
  // For text, wValueLength counts UTF-16 characters of 2 bytes each.
  const std::size_t valueBytes = node.isText() ? std::size_t{node.valueLength_} * 2 : node.valueLength_;
  node.childrenOffset_ = align4(node.valueOffset_ + valueBytes);
  return node;
}

ByteView VersionNode::value() const {
  // A value start at or past the end, possible when the header claims more than the node holds,
  // gives an empty view.
  if (valueOffset_ >= end_) return {};
  const std::size_t valueBytes = isText() ? std::size_t{valueLength_} * 2 : valueLength_;
  return *block_.sub(valueOffset_, std::min(valueBytes, end_ - valueOffset_));
}

ByteView VersionNode::text() const {
  if (valueLength_ == 0) return {};
  // Scans 2-byte units to the first NUL or the node's end, ignoring wValueLength.
  std::size_t end = valueOffset_;
  while (end + 2 <= end_ && *block_.u16(end) != 0) end += 2;
  return valueOffset_ >= end_ ? ByteView() : *block_.sub(valueOffset_, end - valueOffset_);
}

std::optional<VersionNode> VersionNode::child(std::u16string_view key) const {
  std::optional<VersionNode> found;
  forEachChild([&](const VersionNode& node) {
    if (equalsNoCase(node.key_, key)) found = node;
    return !found;
  });
  return found;
}

}  // namespace korvane::formats::pe
