#include "formats/evtx/Expansion.h"

namespace korvane::formats::evtx {

bool Expansion::readInstance(ByteView chunk, std::size_t& position, std::size_t end, Op& op) {
  // token, unknown (1), template identifier (4), definition offset (4)
  const auto definition = chunk.u32(position + 6);
  if (!definition || position + 10 > end) return false;
  std::size_t pos = position + 10;
  if (*definition == pos) {
    // The definition follows inline: skip it.
    const auto size = chunk.u32(pos + 20);
    if (!size || std::size_t{*size} > end - pos || pos + kTemplateDefinitionHeaderSize + *size > end) return false;
    pos += kTemplateDefinitionHeaderSize + *size;
  }
  const auto slot = templates_.slotOf(*definition);
  if (!slot) return false;
  // The values: their count, a descriptor (size, type, padding) for each, then the bytes.
  const auto count = chunk.u32(pos);
  if (!count || pos + 4 > end || *count > (end - pos - 4) / 4) return false;
  pos += 4;
  std::size_t data = pos + std::size_t{*count} * 4;
  op.end = *slot;
  op.valuesBegin = static_cast<std::uint32_t>(values_.size());
  op.valuesCount = *count;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint16_t size = *chunk.u16(pos + 4 * i);
    const std::uint8_t type = *chunk.u8(pos + 4 * i + 2);
    if (size > end - data) return false;
    values_.push_back(Value{type, *chunk.sub(data, size)});
    data += size;
  }
  position = data;
  return true;
}

}  // namespace korvane::formats::evtx
