#include "formats/idlist/PropertyStore.h"

namespace korvane::formats::idlist {
namespace {

constexpr std::uint16_t kVtLpwstr = 0x1F;

std::optional<std::u16string> stringInStorage(ByteView storage, std::uint32_t id) {
  // 0 size, 4 "1SPS", 8 format identifier, 24 the values; a value of size 0 ends them.
  std::size_t at = 24;
  while (true) {
    const auto size = storage.u32(at);
    if (!size || *size == 0) return std::nullopt;
    const auto value = storage.sub(at, *size);
    if (!value || *size < 13) return std::nullopt;
    // 4 id, 8 reserved, 9 type, 11 padding, 13 the data: a character count, then the text.
    if (value->u32(4) == id && value->u16(9) == kVtLpwstr) {
      const std::uint32_t count = value->u32(13).value_or(0);
      return value->utf16z(17, count);
    }
    at += *size;
  }
}

}  // namespace

std::optional<std::u16string> findStringProperty(ByteView bytes, const Guid& format, std::uint32_t id) {
  for (std::size_t at = 4; bytes.has(at, 20); ++at) {
    if (!bytes.matches(at, "1SPS") || Guid::read(bytes, at + 4) != format) continue;
    const auto size = bytes.u32(at - 4);
    const auto storage = size ? bytes.sub(at - 4, *size) : std::nullopt;
    if (!storage) continue;
    if (auto text = stringInStorage(*storage, id)) return text;
  }
  return std::nullopt;
}

}  // namespace korvane::formats::idlist
