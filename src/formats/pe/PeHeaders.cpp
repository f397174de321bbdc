/*
 * Reads a PE file's headers from its bytes. It checks the DOS and PE signatures, then reads the
 * COFF header and the optional header's magic, subsystem and data directories. Last comes the
 * section table, which starts right after the optional header. fileOffsetOf maps an RVA range to a
 * file offset through that table, and directory returns a non-empty data directory by index.
 */
#include "formats/pe/PeHeaders.h"

#include <algorithm>

namespace korvane::formats::pe {
namespace {

constexpr std::uint16_t pe32Magic = 0x10B;
constexpr std::uint16_t pe32PlusMagic = 0x20B;
constexpr std::size_t sectionHeaderSize = 40;
// The loader's own limits: more than 96 sections or 16 directories are not loaded.
constexpr std::uint16_t maxSections = 96;
constexpr std::uint32_t maxDirectories = 16;

}  // namespace

std::optional<std::size_t> PeHeaders::fileOffsetOf(std::uint32_t rva, std::uint32_t length) const {
  for (const auto& section : sections) {
    // Sections are tried in table order, and the first whose raw data holds the whole range wins.
    // Example: VA 0x1000, raw 0x200 bytes at 0x400; rva 0x1100, length 0x10 gives into 0x100,
    // 0x110 ≤ 0x200, offset 0x500.
    if (rva < section.virtualAddress) continue;
    // 64-bit arithmetic keeps into + length from wrapping.
    const std::uint64_t into = rva - section.virtualAddress;
    if (into + length > section.rawSize) continue;
    return static_cast<std::size_t>(section.rawOffset + into);
  }
  return std::nullopt;
}

std::optional<DataDirectory> PeHeaders::directory(std::size_t index) const {
  // A directory with a zero RVA or a zero size counts as absent.
  if (index >= directories.size() || directories[index].rva == 0 || directories[index].size == 0) return std::nullopt;
  return directories[index];
}

std::optional<PeHeaders> readPeHeaders(ByteView file) {
  if (!file.matches(0, "MZ")) return std::nullopt;
  const auto peOffset = file.u32(0x3C);
  if (!peOffset || !file.matches(*peOffset, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("PE\0\0"), 4)))
    return std::nullopt;

  ByteCursor coff(file, *peOffset + 4);
  PeHeaders headers;
  headers.machine = coff.u16();
  const std::uint16_t sectionCount = coff.u16();
  headers.timeDateStamp = coff.u32();
  coff.skip(8);  // symbol table pointer and count
  const std::uint16_t optionalSize = coff.u16();
  headers.characteristics = coff.u16();
  if (!coff.ok()) return std::nullopt;

  const std::size_t optionalStart = coff.position();
  // SizeOfOptionalHeader bounds every optional-header read. A declared size beyond the file
  // rejects the file.
  const auto optional = file.sub(optionalStart, optionalSize);
  if (!optional) return std::nullopt;
  const auto magic = optional->u16(0);
  if (magic != pe32Magic && magic != pe32PlusMagic) return std::nullopt;
  headers.pe32Plus = *magic == pe32PlusMagic;
  // Offset 68 holds the subsystem in both layouts; a header too short for it leaves 0.
  headers.subsystem = optional->u16(68).value_or(0);
  // PE32+ has wider fields before NumberOfRvaAndSizes, hence 108 rather than 92. The 8-byte
  // directory entries follow the count.
  const std::size_t countOffset = headers.pe32Plus ? 108 : 92;
  // A missing count reads as zero directories, and counts above 16 are capped.
  const std::uint32_t directoryCount = std::min(optional->u32(countOffset).value_or(0), maxDirectories);
  for (std::uint32_t i = 0; i < directoryCount; ++i) {
    const std::size_t at = countOffset + 4 + 8 * i;
    const auto rva = optional->u32(at), size = optional->u32(at + 4);
    if (!rva || !size) break;  // the optional header ends inside the directories
    headers.directories.push_back({*rva, *size});
  }

  // The table starts after the optional header's declared size, not after the directories that
  // were read.
  ByteCursor table(file, optionalStart + optionalSize);
  for (std::uint16_t i = 0; i < sectionCount && i < maxSections; ++i) {
    const ByteView raw = table.bytes(sectionHeaderSize);
    // A table cut short keeps the sections read before the cut instead of failing.
    if (!table.ok()) break;
    Section section;
    // The name stops at the first NUL or after 8 bytes, so a full 8-character name has no
    // terminator.
    for (std::size_t c = 0; c < 8 && raw.data()[c] != 0; ++c) section.name += static_cast<char>(raw.data()[c]);
    section.virtualSize = *raw.u32(8);
    section.virtualAddress = *raw.u32(12);
    section.rawSize = *raw.u32(16);
    section.rawOffset = *raw.u32(20);
    headers.sections.push_back(std::move(section));
  }
  return headers;
}

}  // namespace korvane::formats::pe
