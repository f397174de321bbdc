#include "formats/prefetch/PrefetchFile.h"

#include <algorithm>

namespace korvane::formats::prefetch {
namespace {

// Longer names are cut: no path of the system is longer, and the cut keeps a damaged file
// from making every entry read to the end of the data.
constexpr std::size_t maxNameChars = 1024;

struct VersionLayout {
  std::size_t metricsEntrySize;
  std::size_t nameOffsetField;  // within a metrics entry
  std::size_t volumeEntrySize;
  std::size_t runCountOffset;
};

VersionLayout layoutOf(std::uint32_t version, std::uint32_t metricsOffset) {
  if (version < 23) return {20, 8, 40, 0x90};
  if (version < 26) return {32, 12, 104, 0x98};
  if (version < 30) return {32, 12, 104, 0xD0};
  // Versions 30 and 31 come in two variants: the header of the later one is 8 bytes shorter,
  // which moves the metrics array from 0x130 to 0x128 and the run count from 0xD0 to 0xC8.
  return {32, 12, 96, metricsOffset == 0x128 ? std::size_t{0xC8} : std::size_t{0xD0}};
}

}  // namespace

RunTimeSlots runTimeSlots(std::uint32_t version) {
  if (version < 23) return {120, 1};
  if (version < 25) return {128, 1};
  return {128, 8};
}

std::optional<PrefetchFile> readPrefetchFile(ByteView data) {
  if (data.size() <= prefetchHeaderSize || !data.matches(4, "SCCA")) return std::nullopt;
  PrefetchFile file;
  file.version = *data.u32(0);
  file.executableName = data.sub(16, 60)->utf16z(0);
  file.hash = *data.u32(76);
  file.metricsOffset = *data.u32(84);
  file.metricsCount = *data.u32(88);
  file.fileNamesOffset = *data.u32(100);
  file.fileNamesSize = data.u32(104).value_or(0);
  file.volumesOffset = data.u32(108).value_or(0);
  file.volumesCount = data.u32(112).value_or(0);

  const auto slots = runTimeSlots(file.version);
  if (data.has(slots.offset, 8 * slots.count))
    for (std::size_t i = 0; i < slots.count; ++i) file.runTimes.push_back(*data.u64(slots.offset + 8 * i));

  const VersionLayout layout = layoutOf(file.version, file.metricsOffset);
  file.runCount = data.u32(layout.runCountOffset);

  for (std::uint32_t i = 0; i < file.metricsCount; ++i) {
    const std::size_t entry = file.metricsOffset + std::size_t{i} * layout.metricsEntrySize;
    if (!data.has(entry, layout.metricsEntrySize)) break;
    const std::size_t name = std::size_t{file.fileNamesOffset} + *data.u32(entry + layout.nameOffsetField);
    if (name >= data.size()) continue;
    file.fileNames.push_back(data.utf16z(name, maxNameChars));
  }

  for (std::uint32_t i = 0; i < file.volumesCount; ++i) {
    const std::size_t entry = file.volumesOffset + std::size_t{i} * layout.volumeEntrySize;
    if (!data.has(entry, layout.volumeEntrySize)) break;
    PrefetchVolume volume;
    const std::size_t path = std::size_t{file.volumesOffset} + *data.u32(entry);
    const std::size_t chars = std::min<std::size_t>(*data.u32(entry + 4), maxNameChars);
    if (const auto text = data.utf16(path, chars)) volume.devicePath = *text;
    volume.creationTime = *data.u64(entry + 8);
    volume.serialNumber = *data.u32(entry + 16);
    file.volumes.push_back(std::move(volume));
  }
  return file;
}

}  // namespace korvane::formats::prefetch
