/*
 * Builds version resource blocks and minimal PE images byte by byte for the reader tests. The
 * text, table, translations and versionInfo helpers assemble a Node tree. write serializes it
 * depth-first and fills each node's header once its size is known. peFile wraps the blobs in a
 * one-section image whose resource directory is built from their IDs. Every field is
 * little-endian, and put16 and put32 expect the buffer to be large enough already.
 */
#include "PeFixture.h"

#include <map>

namespace korvane::formats::pe::fixture {
namespace {

// Keeps only the low 16 bits of v.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
void pad4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

}  // namespace

Bytes utf16z(std::u16string_view text) {
  Bytes out;
  for (char16_t c : text) out.insert(out.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
  out.insert(out.end(), {0, 0});
  return out;
}

Node text(std::u16string key, std::u16string value) {
  return Node{std::move(key), 1, utf16z(value), static_cast<std::uint16_t>(value.size() + 1), {}};
}

Node table(std::u16string key, std::vector<Node> strings) {
  return Node{std::move(key), 1, {}, 0, std::move(strings)};
}

Node translations(std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs) {
  Bytes value;
  for (auto [language, codePage] : pairs)
    value.insert(value.end(), {static_cast<std::uint8_t>(language), static_cast<std::uint8_t>(language >> 8),
                               static_cast<std::uint8_t>(codePage), static_cast<std::uint8_t>(codePage >> 8)});
  // Translation is binary (type 0), and its length is in bytes, 4 per pair.
  Node var{u"Translation", 0, value, static_cast<std::uint16_t>(value.size()), {}};
  return Node{u"VarFileInfo", 1, {}, 0, {var}};
}

Node versionInfo(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, std::vector<Node> tables,
                 std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs) {
  // File and product version both get a.b.c.d, so 6.1.7601.17514 gives 0x00060001 and 0x1DB1446A;
  // unset fields stay 0.
  Bytes fixed(52, 0);
  put32(fixed, 0, 0xFEEF04BD);
  put32(fixed, 4, 0x00010000);
  put32(fixed, 8, (std::uint32_t{a} << 16) | b);
  put32(fixed, 12, (std::uint32_t{c} << 16) | d);
  put32(fixed, 16, (std::uint32_t{a} << 16) | b);
  put32(fixed, 20, (std::uint32_t{c} << 16) | d);
  put32(fixed, 36, 0x40004);  // VOS_NT_WINDOWS32
  put32(fixed, 40, 1);        // VFT_APP
  Node root{u"VS_VERSION_INFO", 0, fixed, 52, {}};
  root.children.push_back(table(u"StringFileInfo", std::move(tables)));
  // Without pairs there is no VarFileInfo node at all.
  if (!pairs.empty()) root.children.push_back(translations(std::move(pairs)));
  return root;
}

Bytes write(const Node& node) {
  // The six header bytes are filled last, once the size is known.
  Bytes out(6, 0);
  const Bytes key = utf16z(node.key);
  out.insert(out.end(), key.begin(), key.end());
  // The value starts 4-aligned after the key: VS_VERSION_INFO takes 6 + 32 = 38 bytes, padded to
  // 40.
  pad4(out);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const auto& child : node.children) {
    // Children are aligned, but nothing pads the end, so wLength leaves out the node's own
    // trailing padding.
    pad4(out);
    const Bytes bytes = write(child);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  put16(out, 0, static_cast<std::uint32_t>(out.size()));
  put16(out, 2, node.valueLength);
  put16(out, 4, node.type);
  return out;
}

Bytes peFile(bool pe32Plus, const std::vector<Resource>& resources) {
  // The section sits at RVA 0x1000 and file offset 0x400, so an RVA r in it maps to offset r -
  // 0xC00.
  constexpr std::uint32_t sectionRva = 0x1000, sectionOffset = 0x400;
  // Both sizes include the 16 data directories of 8 bytes each.
  const std::size_t optionalSize = pe32Plus ? 240 : 224;
  Bytes file(sectionOffset, 0);
  file[0] = 'M';
  file[1] = 'Z';
  put32(file, 0x3C, 0x80);
  file[0x80] = 'P';
  file[0x81] = 'E';
  // x64 or i386 machine, then a count of one section.
  put16(file, 0x84, pe32Plus ? 0x8664 : 0x14C);
  put16(file, 0x86, 1);
  put16(file, 0x94, static_cast<std::uint32_t>(optionalSize));
  put16(file, 0x96, 0x2102);
  const std::size_t opt = 0x98;
  put16(file, opt, pe32Plus ? 0x20B : 0x10B);
  put32(file, opt + 32, 0x1000);  // section alignment
  put32(file, opt + 36, 0x200);   // file alignment
  put32(file, opt + 60, sectionOffset);
  put16(file, opt + 68, 2);
  // NumberOfRvaAndSizes sits at 92 in PE32 and at 108 in PE32+.
  const std::size_t count = pe32Plus ? 108 : 92;
  put32(file, opt + count, 16);

  // The tree: type -> name -> language -> data entry, then the data.
  std::map<std::uint16_t, std::map<std::uint16_t, std::map<std::uint16_t, const Bytes*>>> tree;
  // The maps sort each level by ID, so every directory lists its entries in ascending order; a
  // repeated triple keeps the last data.
  for (const auto& r : resources) tree[r.type][r.name][r.language] = &r.data;
  Bytes rsrc;
  // Appends a zeroed directory, a 16-byte header with the ID entry count at +14 plus 8 bytes per
  // entry, and returns its offset in the section.
  auto directory = [&](std::size_t entries) {
    const std::size_t at = rsrc.size();
    rsrc.resize(at + 16 + 8 * entries, 0);
    put16(rsrc, at + 14, static_cast<std::uint32_t>(entries));
    return at;
  };
  struct Pending {
    std::size_t entryAt;
    const Bytes* data;
  };
  std::vector<Pending> leaves;
  // Layout is depth-first: the root, then each type's name directory followed by its language
  // directories.
  const std::size_t root = directory(tree.size());
  std::size_t t = 0;
  for (const auto& [type, names] : tree) {
    const std::size_t namesAt = directory(names.size());
    put32(rsrc, root + 16 + 8 * t, type);
    // The high bit marks a subdirectory; the leaf offsets set below lack it and point at data
    // entries.
    put32(rsrc, root + 20 + 8 * t++, 0x80000000u | static_cast<std::uint32_t>(namesAt));
    std::size_t n = 0;
    for (const auto& [name, languages] : names) {
      const std::size_t languagesAt = directory(languages.size());
      put32(rsrc, namesAt + 16 + 8 * n, name);
      put32(rsrc, namesAt + 20 + 8 * n++, 0x80000000u | static_cast<std::uint32_t>(languagesAt));
      std::size_t l = 0;
      for (const auto& [language, data] : languages) {
        put32(rsrc, languagesAt + 16 + 8 * l, language);
        leaves.push_back({languagesAt + 20 + 8 * l++, data});
      }
    }
  }
  // Data entries and their data follow all directories. With one resource the directories take 72
  // bytes, the entry takes 72 to 88, and the data starts at 96, RVA 0x1060.
  for (const auto& leaf : leaves) {
    const std::size_t entry = rsrc.size();
    rsrc.resize(entry + 16, 0);
    put32(rsrc, leaf.entryAt, static_cast<std::uint32_t>(entry));
    pad4(rsrc);
    const std::size_t dataAt = (rsrc.size() + 15) & ~std::size_t{15};
    rsrc.resize(dataAt, 0);
    rsrc.insert(rsrc.end(), leaf.data->begin(), leaf.data->end());
    put32(rsrc, entry, sectionRva + static_cast<std::uint32_t>(dataAt));
    put32(rsrc, entry + 4, static_cast<std::uint32_t>(leaf.data->size()));
  }
  while (rsrc.size() % 0x200) rsrc.push_back(0);

  // Data directory 2 is the resource table.
  const std::size_t directories = opt + count + 4;
  put32(file, directories + 8 * 2, sectionRva);
  put32(file, directories + 8 * 2 + 4, static_cast<std::uint32_t>(rsrc.size()));
  const std::size_t section = opt + optionalSize;
  const char name[] = ".rsrc";
  for (int i = 0; i < 5; ++i) file[section + i] = static_cast<std::uint8_t>(name[i]);
  put32(file, section + 8, static_cast<std::uint32_t>(rsrc.size()));
  put32(file, section + 12, sectionRva);
  put32(file, section + 16, static_cast<std::uint32_t>(rsrc.size()));
  put32(file, section + 20, sectionOffset);
  file.insert(file.end(), rsrc.begin(), rsrc.end());
  return file;
}

}  // namespace korvane::formats::pe::fixture
