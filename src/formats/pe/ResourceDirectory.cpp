/*
 * Looks up a resource in a PE file's resource tree by numeric IDs. It finds the tree's bytes
 * through the section holding the resource directory's RVA. It then descends from the root by type
 * and then by name, picks a language entry, and reads the data entry that entry points to.
 * Directory reads one directory's header and entries within a view over the tree, so all tree
 * offsets count from the tree's start. Any read outside that view gives nothing.
 */
#include "formats/pe/ResourceDirectory.h"

#include <algorithm>
#include <array>

namespace korvane::formats::pe {
namespace {

constexpr std::uint32_t highBit = 0x80000000u;
constexpr std::size_t directoryHeaderSize = 16;
constexpr std::size_t entrySize = 8;

struct Entry {
  std::uint32_t name;    // an ID, or with highBit a string's offset
  std::uint32_t target;  // with highBit a subdirectory's offset, else a data entry's offset
};

// The entries of the directory at `offset` within the resource section.
class Directory {
 public:
  Directory(ByteView section, std::uint32_t offset) : section_(section), offset_(offset) {
    const auto named = section.u16(offset + 12), ids = section.u16(offset + 14);
    // When the header does not fit, count stays 0 and the directory behaves as empty.
    if (named && ids) count_ = std::uint32_t{*named} + *ids;
  }
  std::uint32_t count() const { return count_; }
  std::optional<Entry> entry(std::uint32_t index) const {
    // size_t arithmetic keeps a large offset or index from wrapping in 32 bits.
    const std::size_t at = std::size_t{offset_} + directoryHeaderSize + entrySize * index;
    const auto name = section_.u32(at), target = section_.u32(at + 4);
    if (!name || !target) return std::nullopt;
    return Entry{*name, *target};
  }
  // The first entry with the numeric ID `id`.
  std::optional<Entry> find(std::uint16_t id) const {
    for (std::uint32_t i = 0; i < count_; ++i) {
      const auto e = entry(i);
      // An entry past the view ends the search with nothing, even if a later entry would match.
      if (!e) return std::nullopt;
      // Entries with the high bit set are named by a string and never match a numeric ID.
      if ((e->name & highBit) == 0 && e->name == id) return e;
    }
    return std::nullopt;
  }

 private:
  ByteView section_;
  std::uint32_t offset_;
  std::uint32_t count_ = 0;
};

std::optional<Directory> subdirectory(ByteView section, const std::optional<Entry>& entry) {
  // Only a target with the high bit set points to a subdirectory; a leaf or missing entry gives
  // nothing.
  if (!entry || (entry->target & highBit) == 0) return std::nullopt;
  return Directory(section, entry->target & ~highBit);
}

}  // namespace

std::optional<ResourceData> findResource(ByteView file, const PeHeaders& headers, std::uint16_t type, std::uint16_t name) {
  const auto dir = headers.directory(resourceDirectoryIndex);
  if (!dir) return std::nullopt;
  // The resource tree's offsets count from the directory's start; it may run to the end of its
  // section even when the directory's size says less.
  std::optional<std::size_t> start;
  std::uint32_t length = dir->size;
  for (const auto& section : headers.sections) {
    // Unlike fileOffsetOf, only the directory's start must lie in the section's raw data. The view
    // then runs to that section's raw end.
    if (dir->rva >= section.virtualAddress && dir->rva - section.virtualAddress < section.rawSize) {
      start = section.rawOffset + (dir->rva - section.virtualAddress);
      length = section.rawSize - (dir->rva - section.virtualAddress);
      break;
    }
  }
  if (!start) return std::nullopt;
  const ByteView tree = file.from(*start);
  // The view is cut to the file's end when the raw size claims more than the file holds.
  const ByteView section = tree.sub(0, std::min<std::size_t>(length, tree.size())).value_or(ByteView());

  // The root level's entries are resource types.
  const Directory root(section, 0);
  const auto names = subdirectory(section, root.find(type));
  if (!names) return std::nullopt;
  const auto languages = subdirectory(section, names->find(name));
  if (!languages || languages->count() == 0) return std::nullopt;

  std::optional<Entry> chosen;
  constexpr std::array<std::uint16_t, 5> preferred = {0x0000, 0x0400, 0x0800, 0x0409, 0x0009};
  // Each preferred ID is looked up by exact match, so the first one present wins whatever the
  // stored order.
  for (auto language : preferred)
    if ((chosen = languages->find(language))) break;
  if (!chosen) chosen = languages->entry(0);
  // The chosen language entry must point to a data entry, not to another directory.
  if (!chosen || (chosen->target & highBit) != 0) return std::nullopt;

  // The data entry's offset is tree-relative, but the RVA it stores is mapped back through the
  // section table. The data can therefore lie in any section.
  ByteCursor data(section, chosen->target);
  const std::uint32_t dataRva = data.u32();
  const std::uint32_t dataSize = data.u32();
  const std::uint32_t codePage = data.u32();
  if (!data.ok()) return std::nullopt;
  const auto offset = headers.fileOffsetOf(dataRva, dataSize);
  if (!offset) return std::nullopt;
  const auto bytes = file.sub(*offset, dataSize);
  if (!bytes) return std::nullopt;
  return ResourceData{static_cast<std::uint16_t>(chosen->name & 0xFFFF), codePage, *bytes};
}

}  // namespace korvane::formats::pe
