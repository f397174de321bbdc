/*
 * Decodes key node cells and the names stored in key and value records. readKeyNode reads the
 * fixed fields with a cursor and keeps a view of the name bytes in the cell. The name helpers read
 * those bytes either one byte per character or as UTF-16LE, and compare them with ASCII-only case
 * folding.
 */
#include "formats/regf/KeyNode.h"

#include "base/Text.h"

namespace korvane::formats::regf {
namespace {
constexpr std::size_t nameOffset = 76;
}

std::u16string decodeName(ByteView bytes, bool compressed) {
  std::u16string text;
  if (compressed) {
    text.resize(bytes.size());
    // Each byte widens to one code unit, so 0xE9 becomes U+00E9.
    for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = bytes.data()[i];
  } else {
    text.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(bytes.data()[2 * i] | (bytes.data()[2 * i + 1] << 8));
  }
  return text;
}

bool nameEqualsNoCase(ByteView bytes, bool compressed, std::u16string_view text) {
  const std::size_t length = compressed ? bytes.size() : bytes.size() / 2;
  // Comparing lengths first keeps the loop inside both the text and the stored bytes.
  if (length != text.size()) return false;
  const std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t c = compressed ? char16_t(p[i]) : static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    if (foldAscii(c) != foldAscii(text[i])) return false;
  }
  return true;
}

std::u16string KeyNode::nameText() const { return decodeName(name, flags & key_flag::compressedName); }

bool KeyNode::nameEqualsNoCase(std::u16string_view text) const {
  return regf::nameEqualsNoCase(name, flags & key_flag::compressedName, text);
}

std::optional<KeyNode> readKeyNode(ByteView cell) {
  if (!cell.has(0, nameOffset) || !cell.matches(0, "nk")) return std::nullopt;
  KeyNode node;
  ByteCursor cursor(cell, 2);
  node.flags = cursor.u16();
  node.lastWritten = cursor.u64();
  cursor.skip(4);  // access bits
  node.parent = cursor.u32();
  node.subkeyCount = cursor.u32();
  cursor.skip(4);  // volatile sub-keys live only in memory
  node.subkeyList = cursor.u32();
  cursor.skip(4);
  node.valueCount = cursor.u32();
  node.valueList = cursor.u32();
  node.security = cursor.u32();
  node.className = cursor.u32();
  cursor.skip(20);  // largest name, class, value name and data sizes; work variable
  const std::uint16_t nameLength = cursor.u16();
  node.classNameLength = cursor.u16();
  const auto name = cell.sub(nameOffset, nameLength);
  // Either a field read past the cell or a name that does not fit wholly in the cell rejects the
  // whole node.
  if (!cursor.ok() || !name) return std::nullopt;
  node.name = *name;
  // With a predefined handle the value count field is not a count, so the key is given no values.
  if (node.flags & key_flag::predefinedHandle) node.valueCount = 0;
  return node;
}

}  // namespace korvane::formats::regf
