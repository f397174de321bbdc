#include "formats/idlist/ExtensionBlock.h"

namespace korvane::formats::idlist {
namespace {

constexpr std::size_t kBlockHeader = 8;  // size, version, signature

}  // namespace

std::optional<std::size_t> findExtensionBlock(ByteView item, std::size_t from, std::uint32_t signature) {
  // Blocks follow the primary name at an alignment that varies between versions and item kinds,
  // so look at every position (a false match inside an 8.3 name would need the bytes EF BE).
  for (std::size_t at = from; item.has(at, kBlockHeader); ++at) {
    if (item.u32(at + 4) != signature) continue;
    const std::uint16_t size = *item.u16(at);
    if (size >= kBlockHeader && item.has(at, size)) return at;
  }
  return std::nullopt;
}

std::optional<std::u16string> fileEntryLongName(ByteView item, std::size_t from) {
  const auto at = findExtensionBlock(item, from, kFileEntryExtension);
  if (!at) return std::nullopt;
  const ByteView block = *item.sub(*at, *item.u16(*at));
  const std::uint16_t version = block.u16(2).value_or(0);
  if (version < 3) return std::nullopt;
  // 8 creation and 12 access (FAT), 16 a version-dependent identifier; from version 7 on two
  // reserved bytes, the 64-bit file reference and 8 unknown bytes; then the size of the
  // localised name; from version 9 four more bytes and from version 8 four more; then the long
  // name, NUL-terminated.
  std::size_t offset = 18;
  if (version >= 7) offset += 2 + 8 + 8;
  offset += 2;
  if (version >= 9) offset += 4;
  if (version >= 8) offset += 4;
  if (!block.has(offset, 2)) return std::nullopt;
  std::u16string name = block.utf16z(offset);
  return name;
}

}  // namespace korvane::formats::idlist
