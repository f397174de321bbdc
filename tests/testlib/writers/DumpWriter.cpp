/*
 * Builds the two crash-dump formats byte by byte. writeKernelDump sizes a zeroed buffer, fills the
 * header with the PAGE signature, and patches fields at offsets from kernelDumpLayout or at fixed
 * offsets chosen by bitness. writeMinidump appends the header and a blank directory of 12-byte
 * entries, then each stream, patching each stream's entry once its offset and size are known.
 */
#include "testlib/writers/DumpWriter.h"

#include <algorithm>
#include <stdexcept>

namespace korvane::testing {

KernelDumpLayout kernelDumpLayout(bool is64Bit) {
  // In field order: header size, bug check code, parameters, parameter size, machine type, system
  // time.
  if (is64Bit) return {0x2000, 0x38, 0x40, 8, 0x30, 0xFA8};
  return {0x1000, 0x28, 0x2C, 4, 0x20, 0xFC0};
}

Bytes writeKernelDump(const KernelDump& dump) {
  const KernelDumpLayout layout = kernelDumpLayout(dump.is64Bit);
  // By default the header is followed by one page of zeros; a larger fileSize leaves its tail
  // zero.
  const std::size_t size = dump.fileSize != 0 ? dump.fileSize : layout.headerSize + 0x1000;
  if (size < layout.headerSize) throw std::invalid_argument("a dump file holds at least its header");
  ByteWriter out(size);
  // Windows fills the header with the signature before it sets the fields.
  for (std::size_t at = 0; at + 4 <= layout.headerSize; at += 4) out.put32(at, 0x45474150);  // "PAGE"
  out.put32(4, dump.is64Bit ? 0x34365544 : 0x504D5544);  // "DU64", "DUMP"
  out.put32(8, dump.majorVersion);
  out.put32(12, dump.minorVersion);
  out.put32(layout.machineType, dump.machineType != 0 ? dump.machineType : dump.is64Bit ? 0x8664 : 0x14C);
  out.put32(layout.machineType + 4, dump.processors);
  out.put32(layout.bugCheckCode, dump.bugCheckCode);
  for (std::size_t i = 0; i < 4; ++i) {
    if (dump.is64Bit) out.put64(layout.parameters + 8 * i, dump.parameters[i]);
    else out.put32(layout.parameters + 4 * i, static_cast<std::uint32_t>(dump.parameters[i]));
  }
  const std::size_t dumpType = dump.is64Bit ? 0xF98 : 0xF88;
  const std::size_t comment = dump.is64Bit ? 0xFB0 : 0x820;
  const std::size_t upTime = dump.is64Bit ? 0x1030 : 0xFB8;
  out.put32(dumpType, dump.dumpType);
  // The same offset in both layouts; it records the whole file size.
  out.put64(0xFA0, size);  // RequiredDumpSpace
  out.put64(layout.systemTime, dump.systemTime);
  out.put64(upTime, dump.systemUpTime);
  // Exactly 128 bytes: a longer comment is cut and a shorter one padded with zeros.
  for (std::size_t i = 0; i < 128; ++i) out.bytes()[comment + i] = i < dump.comment.size() ? dump.comment[i] : 0;
  return out.take();
}

Bytes writeMinidump(const Minidump& dump) {
  constexpr std::uint32_t kSystemInfoStream = 7;
  constexpr std::uint32_t kExceptionStream = 6;
  const bool hasException = dump.exceptionCode != 0;
  const std::uint32_t streams = hasException ? 2 : 1;

  ByteWriter out;
  // Signature, version, stream count, directory offset 32 (the header's own size), checksum,
  // timestamp and flags.
  out.u32(0x504D444D).u32(0xA793).u32(streams).u32(32).u32(0).u32(dump.timeDateStamp).u64(0);
  const std::size_t directory = out.size();
  out.zeros(12 * streams);

  // MINIDUMP_SYSTEM_INFO, 56 bytes, then its service-pack text.
  const std::size_t systemInfo = out.size();
  // Architecture, level, revision, one processor, product type, then the versions and platform id.
  out.u16(dump.processorArchitecture).u16(6).u16(0).u8(1).u8(dump.productType);
  out.u32(dump.majorVersion).u32(dump.minorVersion).u32(dump.buildNumber).u32(2);  // VER_PLATFORM_WIN32_NT
  const std::size_t csdRva = out.size();
  // Placeholder for the service-pack text's offset, suite mask and reserved field, and 24 bytes of
  // zero processor information, bringing the stream to 56 bytes.
  out.u32(0).u16(0x100).u16(0).zeros(24);
  out.put32(directory, kSystemInfoStream);
  out.put32(directory + 4, 56);
  out.put32(directory + 8, static_cast<std::uint32_t>(systemInfo));
  out.align(4);
  out.put32(csdRva, static_cast<std::uint32_t>(out.size()));
  // The byte length counts the UTF-16 text without its NUL.
  out.u32(static_cast<std::uint32_t>(2 * dump.csdVersion.size())).utf16(dump.csdVersion, true).align(4);

  if (hasException) {
    // MINIDUMP_EXCEPTION_STREAM: thread, alignment, MINIDUMP_EXCEPTION (152 bytes) and an
    // empty thread-context location.
    const std::size_t exception = out.size();
    out.u32(dump.threadId).u32(0);
    // Code, flags, record pointer, address, parameter count, alignment, and 15 parameters of 8
    // bytes.
    out.u32(dump.exceptionCode).u32(0).u64(0).u64(dump.exceptionAddress).u32(0).u32(0).zeros(15 * 8);
    out.u32(0).u32(0);
    out.put32(directory + 12, kExceptionStream);
    // Measured from the thread id: 8 + 152 + 8 = 168 bytes.
    out.put32(directory + 16, static_cast<std::uint32_t>(out.size() - exception));
    out.put32(directory + 20, static_cast<std::uint32_t>(exception));
  }
  return out.take();
}

}  // namespace korvane::testing
