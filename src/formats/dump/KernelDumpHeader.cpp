/*
 * Reads the fixed header of a kernel crash dump. After checking the size and both signatures, it
 * picks one of two offset tables by layout and reads every field through that table. Fields that
 * Windows may leave unset go through set32/set64, which turn a read past the end, or the unset
 * marker, into nothing.
 */
#include "formats/dump/KernelDumpHeader.h"

namespace korvane::formats::dump {
namespace {

constexpr std::uint32_t unsetMarker = 0x45474150;  // "PAGE"

struct Offsets {
  std::size_t machine, processors, code, parameters, parameterWidth, dumpType, systemUpTime, systemTime;
};
constexpr Offsets offsets32{0x20, 0x24, 0x28, 0x2C, 4, 0xF88, 0xFB8, 0xFC0};
constexpr Offsets offsets64{0x30, 0x34, 0x38, 0x40, 8, 0xF98, 0x1030, 0xFA8};

std::optional<std::uint32_t> set32(ByteView file, std::size_t at) {
  const auto value = file.u32(at);
  if (!value || *value == unsetMarker) return std::nullopt;
  return value;
}
std::optional<std::uint64_t> set64(ByteView file, std::size_t at) {
  const auto value = file.u64(at);
  // In the 64-bit fields the marker fills both halves.
  if (!value || *value == (std::uint64_t{unsetMarker} << 32 | unsetMarker)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<KernelDumpHeader> readKernelDumpHeader(ByteView file) {
  if (file.size() < minimumDumpSize || !file.matches(0, "PAGE")) return std::nullopt;
  KernelDumpHeader header;
  if (file.matches(4, "DU64")) header.layout = DumpLayout::bits64;
  else if (file.matches(4, "DUMP")) header.layout = DumpLayout::bits32;
  else return std::nullopt;

  const Offsets& at = header.layout == DumpLayout::bits64 ? offsets64 : offsets32;
  // These dereferences cannot fail: the size check guarantees 4097 bytes, and every field read
  // here ends below offset 0x60.
  header.majorVersion = *file.u32(0x08);
  header.minorVersion = *file.u32(0x0C);
  header.machineImageType = *file.u32(at.machine);
  header.numberProcessors = *file.u32(at.processors);
  header.bugCheckCode = *file.u32(at.code);
  for (std::size_t i = 0; i < 4; ++i) {
    // The parameters are consecutive, each parameterWidth bytes wide. For example, parameter 2 of
    // the 64-bit layout is at 0x40 + 2*8 = 0x50. In the 32-bit layout each u32 is widened, so the
    // upper half is 0.
    const std::size_t offset = at.parameters + i * at.parameterWidth;
    header.bugCheckParameters[i] = at.parameterWidth == 8 ? *file.u64(offset) : *file.u32(offset);
  }
  header.dumpType = set32(file, at.dumpType);
  header.systemTime = set64(file, at.systemTime);
  // In the 64-bit layout this field lies at 0x1030, past the 4097 guaranteed bytes, so it may be
  // missing in a cut-short file.
  header.systemUpTime = set64(file, at.systemUpTime);
  return header;
}

}  // namespace korvane::formats::dump
