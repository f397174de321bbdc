/*
 * Parses a user-mode minidump. The header is read with a cursor; then each 12-byte directory entry
 * is recorded, and the first usable system-information and exception streams are decoded. Each
 * stream reader works on file.sub(rva, size), so a stream reaching past the file yields nothing. A
 * read past the stream's own size is caught by the cursor's ok().
 */
#include "formats/dump/Minidump.h"

#include <algorithm>

namespace korvane::formats::dump {
namespace {

constexpr std::uint32_t exceptionStream = 6;
constexpr std::uint32_t systemInfoStream = 7;
constexpr std::size_t directoryEntrySize = 12;
constexpr FileTime ticksPerSecond = 10000000;
constexpr FileTime unixEpoch = 116444736000000000ULL;

std::optional<MinidumpSystemInfo> readSystemInfo(ByteView file, const MinidumpStream& stream) {
  const auto data = file.sub(stream.rva, stream.size);
  if (!data) return std::nullopt;
  ByteCursor in(*data);
  MinidumpSystemInfo info;
  info.processorArchitecture = in.u16();
  info.processorLevel = in.u16();
  info.processorRevision = in.u16();
  info.numberOfProcessors = in.u8();
  info.productType = in.u8();
  info.majorVersion = in.u32();
  info.minorVersion = in.u32();
  info.buildNumber = in.u32();
  info.platformId = in.u32();
  const std::uint32_t servicePackRva = in.u32();
  // The fixed fields are checked together: if any of them fell outside the stream, the whole
  // stream gives nothing.
  if (!in.ok()) return std::nullopt;
  // A MINIDUMP_STRING: its length in bytes, then the UTF-16 text.
  if (const auto length = file.u32(servicePackRva); servicePackRva != 0 && length) {
    if (const auto text = file.utf16(servicePackRva + std::size_t{4}, *length / 2)) info.servicePack = *text;
  }
  return info;
}

std::optional<MinidumpException> readException(ByteView file, const MinidumpStream& stream) {
  const auto data = file.sub(stream.rva, stream.size);
  if (!data) return std::nullopt;
  ByteCursor in(*data);
  MinidumpException exception;
  exception.threadId = in.u32();
  in.skip(4);
  exception.code = in.u32();
  exception.flags = in.u32();
  in.skip(8);  // the nested exception record
  exception.address = in.u64();
  const std::uint32_t count = in.u32();
  in.skip(4);
  if (!in.ok()) return std::nullopt;
  // At most 15 parameters are kept, whatever the count says. If the stream ends early, the
  // parameters read so far are kept.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 15); ++i) {
    const std::uint64_t value = in.u64();
    if (!in.ok()) break;
    exception.parameters.push_back(value);
  }
  return exception;
}

}  // namespace

std::optional<Minidump> readMinidump(ByteView file) {
  if (!file.matches(0, "MDMP")) return std::nullopt;
  ByteCursor in(file, 4);
  Minidump dump;
  dump.version = in.u32();
  const std::uint32_t streamCount = in.u32();
  const std::uint32_t directoryRva = in.u32();
  dump.checkSum = in.u32();
  const std::uint32_t stamp = in.u32();
  dump.flags = in.u64();
  if (!in.ok()) return std::nullopt;
  // The stamp counts seconds, and FILETIME counts 100-ns ticks, so a stamp of 1 gives unixEpoch +
  // 10000000.
  dump.timeDateStamp = unixEpoch + FileTime{stamp} * ticksPerSecond;

  for (std::uint32_t i = 0; i < streamCount; ++i) {
    // The widening to size_t keeps i * 12 from wrapping in 32 bits.
    const std::size_t at = directoryRva + std::size_t{i} * directoryEntrySize;
    const auto entry = file.sub(at, directoryEntrySize);
    // The walk stops at the first entry outside the file, so later entries are dropped even if
    // they would fit.
    if (!entry) break;
    const MinidumpStream stream{*entry->u32(0), *entry->u32(4), *entry->u32(8)};
    dump.streams.push_back(stream);
    // A stream that fails to decode leaves the optional empty, so a later stream of the same type
    // is tried.
    if (stream.type == systemInfoStream && !dump.systemInfo) dump.systemInfo = readSystemInfo(file, stream);
    if (stream.type == exceptionStream && !dump.exception) dump.exception = readException(file, stream);
  }
  return dump;
}

}  // namespace korvane::formats::dump
