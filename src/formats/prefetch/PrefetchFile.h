#pragma once
// An uncompressed prefetch file ("SCCA"): the header, the run times and run count, the file
// metrics with the names of the files the program touched while starting, and the volumes.
// Versions 17 (XP, 2003), 23 (Vista, 7), 26 (8, 8.1), 30 and 31 (10, 11).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "formats/common/ByteView.h"

namespace korvane::formats::prefetch {

struct PrefetchVolume {
  std::u16string devicePath;  // "\DEVICE\HARDDISKVOLUME2"
  FileTime creationTime = 0;
  std::uint32_t serialNumber = 0;
};

struct PrefetchFile {
  std::uint32_t version = 0;
  std::u16string executableName;  // at most 29 characters (60 bytes with the NUL)
  std::uint32_t hash = 0;
  std::uint32_t metricsOffset = 0, metricsCount = 0;
  std::uint32_t fileNamesOffset = 0, fileNamesSize = 0;
  std::uint32_t volumesOffset = 0, volumesCount = 0;
  // The run times as stored, newest first: one before version 26 (25 and later: eight, unused
  // slots 0). Empty when the file is too short to hold them.
  std::vector<FileTime> runTimes;
  std::optional<std::uint32_t> runCount;
  // The name of each file-metrics entry, in order, as far as the entries and names lie in the
  // file (each to its NUL or the end of the data, at most 1024 characters).
  std::vector<std::u16string> fileNames;
  std::vector<PrefetchVolume> volumes;
};

inline constexpr std::size_t prefetchHeaderSize = 104;  // a shorter file yields nothing

// The prefetch file in `data` (already uncompressed); nothing when it holds 104 bytes or fewer
// or lacks "SCCA" at offset 4.
std::optional<PrefetchFile> readPrefetchFile(ByteView data);

// Where the version stores its run times: the offset of the first and how many.
struct RunTimeSlots {
  std::size_t offset;
  std::size_t count;
};
RunTimeSlots runTimeSlots(std::uint32_t version);

}  // namespace korvane::formats::prefetch
