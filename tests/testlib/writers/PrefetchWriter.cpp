/*
 * Lays out an uncompressed Prefetch file in one ByteWriter. The header and file information sit at
 * version-dependent offsets from prefetchLayout. File metrics, trace chains, file-name strings and
 * volume information are then appended in that order. The section offsets, counts and sizes are
 * patched in at 84–116, and the total size at 12 last. writeCompressedPrefetch passes the result
 * to mamCompress, while prefetchHash works on its own input.
 */
#include "testlib/writers/PrefetchWriter.h"

#include <algorithm>
#include <stdexcept>

#include "testlib/XpressEncoder.h"

namespace korvane::testing {
namespace {

constexpr std::uint32_t kHeaderSize = 84;
constexpr std::size_t kExecutableNameChars = 29;

// Volume entry size: 40 bytes for version 17, 96 for 30, 104 for 23 and 26.
std::uint32_t volumeEntrySize(std::uint32_t version) {
  if (version == 17) return 40;
  if (version == 30) return 96;
  return 104;
}

}  // namespace

PrefetchLayout prefetchLayout(std::uint32_t version, bool variant2) {
  switch (version) {
    // Fields: metrics offset, metrics entry size, last-run offset, run-count offset; the entry
    // sizes 20 and 32 match the bytes writePrefetch appends per metric.
    case 17: return {0x98, 20, 120, 144};
    case 23: return {0xF0, 32, 128, 152};
    case 26: return {0x130, 32, 128, 208};
    case 30: return variant2 ? PrefetchLayout{0x128, 32, 128, 200} : PrefetchLayout{0x130, 32, 128, 208};
    default: throw std::invalid_argument("unknown prefetch version " + std::to_string(version));
  }
}

Bytes writePrefetch(const PrefetchFile& file) {
  const PrefetchLayout layout = prefetchLayout(file.version, file.variant2);
  // The buffer starts metricsOffset bytes long, so the metrics array is appended right after the
  // file information.
  ByteWriter out(layout.metricsOffset);

  // Header.
  out.put32(0, file.version);
  for (int i = 0; i < 4; ++i) out.bytes()[4 + i] = static_cast<std::uint8_t>("SCCA"[i]);
  out.put32(8, file.version == 17 ? 0x0F : 0x11);
  // At most 29 UTF-16 units fill bytes 16–73, leaving 74–75 zero before the hash at 76.
  const std::u16string name = file.executableName.substr(0, kExecutableNameChars);
  for (std::size_t i = 0; i < name.size(); ++i) out.put16(16 + 2 * i, name[i]);
  out.put32(76, file.hash);

  // File information: times and counts.
  const std::size_t storedTimes = file.version >= 26 ? 8 : 1;
  // Versions 26 and 30 have eight run-time slots, earlier ones one; slots without a given time
  // stay zero and extra times are dropped.
  for (std::size_t i = 0; i < storedTimes && i < file.runTimes.size(); ++i)
    out.put64(layout.lastRunOffset + 8 * i, file.runTimes[i]);
  out.put32(layout.runCountOffset, file.runCount);
  if (file.version >= 23) out.put32(layout.runCountOffset + 4, 1);

  // File metrics, each with a trace chain of one entry.
  const std::uint32_t metricsOffset = static_cast<std::uint32_t>(out.size());
  // Name offsets are relative to the strings section; each name takes two bytes per character plus
  // a two-byte terminator, so names of 3 and 5 characters sit at 0 and 8, with stringsSize 20.
  std::vector<std::uint32_t> nameOffsets;
  std::uint32_t stringsSize = 0;
  for (const std::u16string& fileName : file.fileNames) {
    nameOffsets.push_back(stringsSize);
    stringsSize += static_cast<std::uint32_t>(2 * (fileName.size() + 1));
  }
  for (std::size_t i = 0; i < file.fileNames.size(); ++i) {
    const auto chars = static_cast<std::uint32_t>(file.fileNames[i].size());
    // Metric i points to trace chain entry i, with a chain length of 1.
    out.u32(static_cast<std::uint32_t>(i)).u32(1);  // trace chain index and length
    if (file.version == 17) {
      // Version 17 entries are five 32-bit fields (20 bytes); later ones add a leading zero field
      // and a trailing 64-bit zero, giving 32 bytes.
      out.u32(nameOffsets[i]).u32(chars).u32(0x2);
    } else {
      out.u32(0).u32(nameOffsets[i]).u32(chars).u32(0x2).u64(0);
    }
  }
  const std::uint32_t traceOffset = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < file.fileNames.size(); ++i) {
    // Version 30 chain entries are 8 bytes; earlier ones are 12, starting with 0xFFFFFFFF.
    if (file.version == 30) {
      out.u32(1).u8(2).u8(1).u16(1);
    } else {
      out.u32(0xFFFFFFFFu).u32(1).u8(2).u8(1).u16(1);
    }
  }

  // File-name strings.
  const std::uint32_t stringsOffset = static_cast<std::uint32_t>(out.size());
  for (const std::u16string& fileName : file.fileNames) out.utf16(fileName, true);
  // This padding is not counted in stringsSize.
  out.align(8);

  // Volumes: the entries, then each volume's device path, file references and directories.
  const std::uint32_t volumesOffset = static_cast<std::uint32_t>(out.size());
  const std::uint32_t entrySize = volumeEntrySize(file.version);
  // All entries are reserved as zeros first, so each volume's data lands behind the whole table
  // and its offsets, relative to volumesOffset, come from out.size().
  out.zeros(entrySize * file.volumes.size());
  for (std::size_t v = 0; v < file.volumes.size(); ++v) {
    const PrefetchVolume& volume = file.volumes[v];
    const std::size_t entry = volumesOffset + entrySize * v;
    out.put32(entry + 0, static_cast<std::uint32_t>(out.size() - volumesOffset));
    out.put32(entry + 4, static_cast<std::uint32_t>(volume.devicePath.size()));
    out.put64(entry + 8, volume.creationTime);
    out.put32(entry + 16, volume.serial);
    out.utf16(volume.devicePath, true).align(8);
    out.put32(entry + 20, static_cast<std::uint32_t>(out.size() - volumesOffset));
    out.put32(entry + 24, 0);
    // A 16-byte file-reference block: version 1 for format 17, else 3, then zeros; its size field
    // at entry+24 stays 0.
    out.u32(file.version == 17 ? 1 : 3).u32(0).u64(0);
    out.put32(entry + 28, static_cast<std::uint32_t>(out.size() - volumesOffset));
    out.put32(entry + 32, static_cast<std::uint32_t>(volume.directories.size()));
    // Later versions repeat the directory count at 64 (version 30) or 68.
    if (file.version != 17) out.put32(entry + (file.version == 30 ? 64 : 68), static_cast<std::uint32_t>(volume.directories.size()));
    for (const std::u16string& directory : volume.directories)
      out.u16(static_cast<std::uint16_t>(directory.size())).utf16(directory, true);
    out.align(8);
  }
  const std::uint32_t volumesSize = static_cast<std::uint32_t>(out.size()) - volumesOffset;

  out.put32(84, metricsOffset);
  out.put32(88, static_cast<std::uint32_t>(file.fileNames.size()));
  out.put32(92, traceOffset);
  // The trace chain count equals the file-name count, since every chain has one entry.
  out.put32(96, static_cast<std::uint32_t>(file.fileNames.size()));
  out.put32(100, stringsOffset);
  out.put32(104, stringsSize);
  out.put32(108, volumesOffset);
  out.put32(112, static_cast<std::uint32_t>(file.volumes.size()));
  out.put32(116, volumesSize);
  out.put32(12, static_cast<std::uint32_t>(out.size()));
  return out.take();
}

Bytes writeCompressedPrefetch(const PrefetchFile& file) { return mamCompress(writePrefetch(file)); }

std::uint32_t prefetchHash(std::u16string_view devicePath) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : devicePath) {
    // Only ASCII a–z are upper-cased; each code unit is then stored as two bytes, low first.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  std::uint32_t hash = 314159;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  // Blocks of 8 bytes are folded while more than eight remain, so a last block of exactly eight
  // goes through the per-byte step below with any shorter tail; all arithmetic wraps modulo 2^32.
  for (; i + 8 < n; i += 8) {
    std::uint32_t value = bytes[i + 1] * 37u;
    value += bytes[i + 2];
    value *= 37u;
    value += bytes[i + 3];
    value *= 37u;
    value += bytes[i + 4];
    value *= 37u;
    value += bytes[i + 5];
    value *= 37u;
    value += bytes[i + 6];
    value *= 37u;
    value += bytes[i] * 442596621u;
    value += bytes[i + 7];
    hash = value - hash * 803794207u;
  }
  for (; i < n; ++i) hash = 37u * hash + bytes[i];
  return hash;
}

}  // namespace korvane::testing
