#include "sources/Prefetch.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "formats/prefetch/CompressedPrefetch.h"
#include "formats/prefetch/PrefetchFile.h"
#include "formats/xpress/XpressHuffman.h"
#include "platform/Platform.h"
#include "support/FileFinder.h"
#include "support/MappedFile.h"
#include "support/Paths.h"

namespace korvane {
namespace {

namespace pf = formats::prefetch;

constexpr std::uint32_t kMaximumFileSize = 500000;
constexpr std::uint32_t kMaximumDecompressedSize = 32u << 20;
constexpr int kMaximumNamesExamined = 51;
constexpr std::size_t kExecutableNameCompared = 15;
constexpr std::size_t kStoredPathCapacity = 512;

// The file's prefetch data: the bytes themselves, or, for a compressed file, what the system's
// Xpress Huffman decompression (RtlDecompressBufferEx) makes of them in `buffer`. Nothing when
// decompression fails or the stated size is more than the data could hold.
std::optional<formats::ByteView> prefetchData(formats::ByteView file, std::vector<std::uint8_t>& buffer) {
  const auto compressed = pf::readMamHeader(file);
  if (!compressed) return file;
  const std::uint32_t size = compressed->uncompressedSize;
  // The stated size comes from the file: a damaged one must not make a huge allocation.
  if (size > kMaximumDecompressedSize || size > formats::xpress::maxDecodedSize(compressed->compressed.size()))
    return std::nullopt;
  buffer.resize(size);
  std::size_t written = 0;
  if (!platform::current().decompressor->decompressXpressHuffman(compressed->compressed.bytes(), buffer, written))
    return std::nullopt;
  return formats::ByteView(buffer.data(), std::min(written, buffer.size()));
}

// The run times the item list uses: the last-run time always; the stored run times counted only
// where the file keeps eight of them (version 25 and later), up to the first whose upper half is
// zero, since Windows fills the slots newest first and leaves the rest empty.
PrefetchRunRecord runRecordOf(const pf::PrefetchFile& file) {
  PrefetchRunRecord runs;
  if (!file.runTimes.empty()) runs.lastRunTime = file.runTimes.front();
  if (file.runTimes.size() == runs.runTimes.size()) {
    std::copy(file.runTimes.begin(), file.runTimes.end(), runs.runTimes.begin());
    while (runs.runTimeCount < runs.runTimes.size() && (runs.runTimes[runs.runTimeCount] >> 32) != 0)
      ++runs.runTimeCount;
  }
  return runs;
}

// A referenced file is the program's executable when its file-name part matches the header's
// executable name on the name's first 15 characters (at most), ignoring case. The header keeps
// longer names cut, so a longer name only ever matches on its start.
bool namesExecutable(std::u16string_view storedPath, std::u16string_view executableName) {
  const std::u16string_view name = fileNamePart(storedPath);
  const std::size_t n = std::min(name.size(), kExecutableNameCompared);
  return executableName.size() >= n && compareNoCaseN(name, executableName, n) == 0;
}

}  // namespace

void DriveTable::fillDevices() {
  if (devicesFilled_) return;
  devicesFilled_ = true;
  auto& volumes = *platform::current().volumes;
  const std::uint32_t present = volumes.logicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if ((present & (1u << letter)) == 0) continue;
    std::u16string target;
    if (!volumes.dosDeviceTarget(static_cast<char16_t>(u'A' + letter), target)) target.clear();
    drives_[static_cast<std::size_t>(letter)].deviceTarget = bounded(target, 1024);
  }
}

void DriveTable::fillSerials() {
  if (serialsFilled_) return;
  serialsFilled_ = true;
  auto& volumes = *platform::current().volumes;
  const std::uint32_t present = volumes.logicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if ((present & (1u << letter)) == 0) continue;
    Drive& drive = drives_[static_cast<std::size_t>(letter)];
    drive.serial = 0;
    drive.serialText.clear();
    const std::u16string root = {static_cast<char16_t>(u'A' + letter), u':', u'\\'};
    const std::uint32_t type = volumes.driveType(root);
    std::uint32_t serial = 0;
    if ((type == platform::drive_type::fixed || type == platform::drive_type::cdrom) &&
        volumes.volumeSerial(root, serial) && serial != 0) {
      drive.serial = serial;
      char text[16];
      std::snprintf(text, sizeof text, "%8.8x", serial);
      drive.serialText = fromAscii(text);
    }
  }
}

std::u16string DriveTable::mapDevicePath(std::u16string_view storedPath) {
  const std::u16string path = bounded(storedPath, 1024);
  // Longest prefix first: cut at each backslash from the right.
  for (std::size_t cut = path.rfind(u'\\'); cut != std::u16string::npos && cut > 0; cut = path.rfind(u'\\', cut - 1)) {
    const std::u16string_view prefix(path.data(), cut);
    for (int letter = 0; letter < 26; ++letter) {
      const Drive& drive = drives_[static_cast<std::size_t>(letter)];
      if (drive.deviceTarget.empty() || !equalsNoCase(prefix, drive.deviceTarget)) continue;
      const std::u16string result = joinPath(std::u16string{static_cast<char16_t>(u'A' + letter), u':'},
                                             std::u16string_view(path).substr(cut + 1));
      return result.size() > 259 ? std::u16string() : result;
    }
  }
  if (!startsWithNoCase(path, u"\\VOLUME")) return {};
  fillSerials();
  if (path.size() <= 32) return {};
  const std::u16string_view serialPart = std::u16string_view(path).substr(25, 8);
  std::u16string prefix;
  if (serialPart == u"00000000") {
    prefix = u"\\\\";
  } else {
    for (int letter = 0; letter < 26 && prefix.empty(); ++letter) {
      const Drive& drive = drives_[static_cast<std::size_t>(letter)];
      if (!drive.serialText.empty() && compareNoCaseN(drive.serialText, serialPart, 8) == 0)
        prefix = {static_cast<char16_t>(u'A' + letter), u':'};
    }
    if (prefix.empty()) return {};
  }
  const std::u16string_view rest = path.size() > 35 ? std::u16string_view(path).substr(35) : std::u16string_view();
  const std::u16string result = joinPath(prefix, rest);
  return result.size() > 259 ? std::u16string() : result;
}

bool parsePrefetchFile(std::u16string_view path, DriveTable& drives, ReferencedFileRecord& executable,
                       PrefetchRunRecord& runs) {
  drives.fillDevices();
  MappedFile mapped;
  if (!mapped.openMapped(path)) return false;
  std::vector<std::uint8_t> decompressed;  // lives until the file is done
  const auto data = prefetchData(formats::ByteView(mapped.bytes()), decompressed);
  if (!data) return false;
  const auto file = pf::readPrefetchFile(*data);
  if (!file) return false;
  runs = runRecordOf(*file);

  // The file names the program touched while starting, the executable among the first of them.
  const std::size_t examined = std::min<std::size_t>(file->fileNames.size(), kMaximumNamesExamined);
  for (std::size_t i = 0; i < examined; ++i) {
    const std::u16string storedPath = bounded(file->fileNames[i], kStoredPathCapacity);
    if (!namesExecutable(storedPath, file->executableName)) continue;
    executable.storedPath = storedPath;
    const std::u16string mapped = drives.mapDevicePath(storedPath);
    std::u16string longPath;
    if (!mapped.empty() && platform::current().volumes->longPathName(mapped, longPath) && !longPath.empty())
      executable.longPath = bounded(longPath, 511);
    else
      executable.longPath = bounded(mapped, 511);
    executable.index = static_cast<std::int32_t>(i);
    break;
  }
  return true;
}

void collectPrefetch(PrefetchSink& sink, std::u16string_view folder, DriveTable& drives) {
  drives.startCollection();
  FileFinder finder;
  finder.open(u"*.pf", folder);
  while (finder.next()) {
    const auto& entry = finder.record();
    if (entry.attributes & file_attribute::directory) continue;
    ReferencedFileRecord executable;
    PrefetchRunRecord runs;
    if (static_cast<std::uint32_t>(entry.size) < kMaximumFileSize && !finder.fullPath().empty()) {
      if (!parsePrefetchFile(finder.fullPath(), drives, executable, runs) || executable.storedPath.empty()) {
        executable = {};
        runs = {};
      }
    }
    sink.onPrefetchFile(entry, executable, runs);
  }
}

}  // namespace korvane
