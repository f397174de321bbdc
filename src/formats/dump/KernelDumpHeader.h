#pragma once
// The header of a kernel crash dump ("*.dmp" in the minidump folder, and MEMORY.DMP): "PAGE"
// followed by "DUMP" (32-bit layout, 4 KiB header) or "DU64" (64-bit layout, 8 KiB header).
// Fields Windows did not fill hold the bytes "PAGE" repeated.

#include <array>
#include <cstdint>
#include <optional>

#include "base/Types.h"
#include "formats/common/ByteView.h"

namespace korvane::formats::dump {

enum class DumpLayout : std::uint32_t { bits32 = 1, bits64 = 2 };

struct KernelDumpHeader {
  DumpLayout layout = DumpLayout::bits32;
  std::uint32_t majorVersion = 0;  // 0xF for a free build, 0xC for a checked build
  std::uint32_t minorVersion = 0;  // the build number
  std::uint32_t machineImageType = 0;  // as in PE headers: 0x14C, 0x8664, ...
  std::uint32_t numberProcessors = 0;
  std::uint32_t bugCheckCode = 0;
  // The stop code's four parameters; in the 32-bit layout the upper halves are 0.
  std::array<std::uint64_t, 4> bugCheckParameters{};
  // Read only where the header holds them (the file may be cut short) and Windows set them.
  std::optional<std::uint32_t> dumpType;
  std::optional<FileTime> systemTime;  // the crash time, UTC
  std::optional<std::uint64_t> systemUpTime;  // 100-nanosecond units since start-up
};

inline constexpr std::size_t minimumDumpSize = 4097;  // a dump is longer than 4096 bytes

// The header of `file`: nothing unless it is longer than 4096 bytes and starts with "PAGE" and
// then "DUMP" or "DU64".
std::optional<KernelDumpHeader> readKernelDumpHeader(ByteView file);

}  // namespace korvane::formats::dump
