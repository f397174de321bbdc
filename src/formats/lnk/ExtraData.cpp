/*
 * Walks a shell link's extra-data blocks (32-bit size, 32-bit signature, body), keeping only the
 * environment-variable block's path and stepping over every other block by its size.
 */
#include "formats/lnk/LinkParts.h"

namespace korvane::formats::lnk::detail {
namespace {

constexpr std::uint32_t kEnvironmentVariableBlock = 0xA0000001;
// 8 + 260 + 2 × 260 = 788 = 0x314.
constexpr std::size_t kEnvironmentBlockSize = 0x314;  // 8 + 260 ANSI bytes + 260 UTF-16 characters

void readEnvironmentBlock(ByteView block, ShellLink& link) {
  if (block.size() < kEnvironmentBlockSize) return;
  std::u16string unicode = block.utf16z(8 + 260, 260);
  if (!unicode.empty()) {
    link.environmentPath = std::move(unicode);
    return;
  }
  // Cannot fail: the size check above guarantees all 260 ANSI bytes.
  const ByteView ansi = *block.sub(8, 260);
  std::size_t length = 0;
  while (length < ansi.size() && ansi.data()[length] != 0) ++length;
  link.environmentPath = ansiText(*ansi.sub(0, length));
}

}  // namespace

bool readExtraData(ByteView bytes, ShellLink& link) {
  std::size_t position = 0;
  while (true) {
    const auto size = bytes.u32(position);
    // Running out exactly at a block boundary counts as a good end.
    if (!size) return bytes.size() == position;  // the terminal block may be missing
    if (*size < 4) return true;                   // the terminal block
    const auto block = bytes.sub(position, *size);
    // A block past the data, or of 4 to 7 bytes, is damage; otherwise each step advances at least
    // 8 bytes, so the loop ends.
    if (!block || *size < 8) return false;
    if (block->u32(4) == kEnvironmentVariableBlock) readEnvironmentBlock(*block, link);
    position += *size;
  }
}

}  // namespace korvane::formats::lnk::detail
