#pragma once
// Small PE files and version resources built byte by byte for tests.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::formats::pe::fixture {

using Bytes = std::vector<std::uint8_t>;

// One node of a version resource tree.
struct Node {
  std::u16string key;
  std::uint16_t type = 0;  // 1: text
  Bytes value;
  std::uint16_t valueLength = 0;  // as stored (characters for text)
  std::vector<Node> children;
};

Bytes utf16z(std::u16string_view text);
Node text(std::u16string key, std::u16string value);
Node table(std::u16string key, std::vector<Node> strings);
Node translations(std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs);
// VS_VERSIONINFO with a VS_FIXEDFILEINFO of file version a.b.c.d, the string tables and the
// translations.
Node versionInfo(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, std::vector<Node> tables,
                 std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs);
// The node's bytes: header, key, value and children at 4-byte boundaries; wLength without the
// node's own trailing padding.
Bytes write(const Node& node);

struct Resource {
  std::uint16_t type = 16;
  std::uint16_t name = 1;
  std::uint16_t language = 0x409;
  Bytes data;
};

// A PE file (PE32, or PE32+ with `pe32Plus`) with one ".rsrc" section holding `resources`.
Bytes peFile(bool pe32Plus, const std::vector<Resource>& resources);

}  // namespace korvane::formats::pe::fixture
