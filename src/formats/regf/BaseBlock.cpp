/*
 * Reads the registry base block: readBaseBlock decodes its fields in stored order from offset 4
 * and marks the block valid when the stored checksum equals baseBlockChecksum, the XOR of the
 * 32-bit words before offset 508.
 */
#include "formats/regf/BaseBlock.h"

namespace korvane::formats::regf {

std::optional<std::uint32_t> baseBlockChecksum(ByteView bytes) {
  if (!bytes.has(0, checksumOffset)) return std::nullopt;
  std::uint32_t sum = 0;
  for (std::size_t offset = 0; offset < checksumOffset; offset += 4) sum ^= *bytes.u32(offset);
  // Zero and all ones are remapped, so the computed checksum never takes either value.
  if (sum == 0) return 1u;
  if (sum == 0xFFFFFFFFu) return 0xFFFFFFFEu;
  return sum;
}

std::optional<BaseBlock> readBaseBlock(ByteView bytes) {
  if (!bytes.has(0, logBaseBlockSize) || !bytes.matches(0, "regf")) return std::nullopt;
  BaseBlock block;
  ByteCursor cursor(bytes, 4);
  block.primarySequence = cursor.u32();
  block.secondarySequence = cursor.u32();
  block.lastWritten = cursor.u64();
  block.majorVersion = cursor.u32();
  block.minorVersion = cursor.u32();
  block.fileType = cursor.u32();
  block.fileFormat = cursor.u32();
  block.rootCell = cursor.u32();
  block.hiveBinsSize = cursor.u32();
  block.clusteringFactor = cursor.u32();
  block.fileName = bytes.utf16z(48, 32);
  block.flags = *bytes.u32(144);
  block.storedChecksum = *bytes.u32(checksumOffset);
  // The 512-byte check above guarantees baseBlockChecksum a value here, so the comparison is
  // between two numbers.
  block.checksumValid = baseBlockChecksum(bytes) == block.storedChecksum;
  return block;
}

}  // namespace korvane::formats::regf
