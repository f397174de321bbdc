#pragma once
// The headers of a PE file (32-bit PE32 and 64-bit PE32+): the COFF header, the data
// directories of the optional header and the section table, and the mapping from relative
// virtual addresses to file offsets that reading a file as data (not as a loaded image) needs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/common/ByteView.h"

namespace korvane::formats::pe {

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

struct Section {
  std::string name;  // up to 8 bytes, as stored
  std::uint32_t virtualAddress = 0;
  std::uint32_t virtualSize = 0;
  std::uint32_t rawSize = 0;
  std::uint32_t rawOffset = 0;
};

inline constexpr std::size_t resourceDirectoryIndex = 2;

struct PeHeaders {
  std::uint16_t machine = 0;  // 0x14C i386, 0x8664 x64, ...
  std::uint16_t characteristics = 0;
  std::uint32_t timeDateStamp = 0;
  bool pe32Plus = false;  // the 64-bit optional header
  std::uint16_t subsystem = 0;
  std::vector<DataDirectory> directories;
  std::vector<Section> sections;

  // The file offset of `length` bytes at `rva`: inside one section's raw data, found as the
  // system's RtlImageRvaToSection finds it. Nothing when no section's raw data holds them all.
  std::optional<std::size_t> fileOffsetOf(std::uint32_t rva, std::uint32_t length) const;
  // The directory at `index`, or nothing when the header has fewer or it is empty.
  std::optional<DataDirectory> directory(std::size_t index) const;
};

// The headers of the PE file `file`; nothing when it is not one ("MZ", then "PE\0\0" at the
// offset at 0x3C, and a known optional-header magic) or the headers are cut short.
std::optional<PeHeaders> readPeHeaders(ByteView file);

}  // namespace korvane::formats::pe
