#include "sources/Prefetch.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/xpress/XpressHuffman.h"
#include "platform/Platform.h"
#include "support/FileFinder.h"
#include "support/MappedFile.h"
#include "support/Paths.h"
#include "support/StringOps.h"
#include "support/Text.h"

namespace korvane {
namespace {

constexpr std::uint32_t kMaximumFileSize = 500000;
constexpr std::size_t kHeaderSize = 104;
constexpr std::uint32_t kMaximumDecompressedSize = 32u << 20;
constexpr int kMaximumNamesExamined = 51;

std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t u64(const std::uint8_t* p) { return u32(p) | (static_cast<std::uint64_t>(u32(p + 4)) << 32); }

// UTF-16 text at `offset` up to its NUL or the end of the data.
std::u16string textAt(const MappedFile& file, std::size_t offset, std::size_t maxChars) {
  std::u16string text;
  while (text.size() < maxChars) {
    const std::uint8_t* p = file.range(offset + text.size() * 2, 1);
    if (p == nullptr) break;
    const char16_t c = static_cast<char16_t>(p[0] | (p[1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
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
  MappedFile file;
  if (!file.openMapped(path)) return false;
  const std::uint8_t* header = file.range(0, kHeaderSize);
  if (header == nullptr) return false;

  std::vector<std::uint8_t> decompressed;  // lives until the file is done
  if (std::memcmp(header, "MAM\x04", 4) == 0) {
    const std::uint32_t size = u32(header + 4);
    // The stated size comes from the file: a damaged one must not make a huge allocation.
    if (size > kMaximumDecompressedSize || size > formats::xpress::maxDecodedSize(file.size() - 8)) return false;
    decompressed.resize(size);
    std::size_t written = 0;
    const auto input = file.bytes().subspan(8);
    if (platform::current().decompressor->decompressXpressHuffman(input, decompressed, written)) {
      file.adopt(std::span<const std::uint8_t>(decompressed.data(), written));
      header = file.range(0, kHeaderSize);
      if (header == nullptr) return false;
    }
  }
  if (std::memcmp(header + 4, "SCCA", 4) != 0) return false;

  const std::uint32_t version = u32(header);
  const std::size_t lastRunOffset = version < 23 ? 120 : 128;
  if (const std::uint8_t* p = file.range(lastRunOffset, 8)) runs.lastRunTime = u64(p);
  if (version >= 25) {
    if (const std::uint8_t* p = file.range(128, 64)) {
      for (std::size_t i = 0; i < 8; ++i) runs.runTimes[i] = u64(p + i * 8);
      runs.runTimeCount = 0;
      while (runs.runTimeCount < 8 && (runs.runTimes[runs.runTimeCount] >> 32) != 0) ++runs.runTimeCount;
    }
  }

  const std::u16string exeName = textAt(file, 16, 30);
  const std::uint32_t metricsOffset = u32(header + 84);
  const std::uint32_t metricsCount = u32(header + 88);
  const std::uint32_t stringsOffset = u32(header + 100);
  const std::size_t entrySize = version < 23 ? 20 : 32;
  const std::size_t nameField = version < 23 ? 8 : 12;
  int examined = 0;
  for (std::uint32_t i = 0; i < metricsCount; ++i) {
    const std::size_t entryOffset = static_cast<std::size_t>(metricsOffset) + static_cast<std::size_t>(i) * entrySize;
    const std::uint8_t* entry = file.range(entryOffset, entrySize);
    if (entry == nullptr) break;
    const std::size_t nameOffset = static_cast<std::size_t>(stringsOffset) + u32(entry + nameField);
    if (file.range(nameOffset, 0) == nullptr) continue;
    ReferencedFileRecord record;
    record.storedPath = textAt(file, nameOffset, 511);
    const std::u16string mapped = drives.mapDevicePath(record.storedPath);
    std::u16string longPath;
    if (!mapped.empty() && platform::current().volumes->longPathName(mapped, longPath) && !longPath.empty())
      record.longPath = bounded(longPath, 511);
    else
      record.longPath = bounded(mapped, 511);
    record.index = examined++;
    if (record.index > kMaximumNamesExamined - 1) break;
    const std::u16string_view name = fileNamePart(record.storedPath);
    const std::size_t n = std::min<std::size_t>(name.size(), 15);
    if (compareNoCaseN(name, exeName, n) == 0 && exeName.size() >= n) {
      executable = std::move(record);
      return true;
    }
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
