#pragma once
// Writes Prefetch files (.pf) of format versions 17 (XP), 23 (Vista, 7), 26 (8.1) and 30
// (10), plain or compressed ("MAM\x04" and Xpress Huffman, as Windows 10 stores them).
//
//   PrefetchFile pf;
//   pf.version = 30;
//   pf.executableName = u"NOTEPAD.EXE";
//   pf.runCount = 3;
//   pf.runTimes = {newest, older, oldest};
//   pf.fileNames = {u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NTDLL.DLL",
//                   u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NOTEPAD.EXE"};
//   pf.volumes = {{u"\\DEVICE\\HARDDISKVOLUME2", 0x1234ABCD, volumeCreated, {u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS"}}};
//   std::vector<std::uint8_t> bytes = writeCompressedPrefetch(pf);

#include <cstdint>
#include <string>
#include <vector>

#include "testlib/writers/Bytes.h"

namespace korvane::testing {

struct PrefetchVolume {
  std::u16string devicePath;  // "\DEVICE\HARDDISKVOLUME2"
  std::uint32_t serial = 0;
  std::uint64_t creationTime = 0;
  std::vector<std::u16string> directories;  // "\DEVICE\HARDDISKVOLUME2\WINDOWS", ...
};

struct PrefetchFile {
  std::uint32_t version = 30;  // 17, 23, 26 or 30
  // Version 30 only: the shorter file information of later Windows 10 builds (metrics array
  // at 0x128 instead of 0x130).
  bool variant2 = false;
  std::u16string executableName;  // at most 29 characters are stored
  std::uint32_t hash = 0;         // the hash of the file's name ("NOTEPAD.EXE-<hash>.pf")
  std::uint32_t runCount = 1;
  // Run times, most recent first. Versions 26 and 30 store the first eight (missing ones are
  // zero); versions 17 and 23 store only the first. Written as given, so a test can store a
  // time whose upper half is zero.
  std::vector<std::uint64_t> runTimes;
  // The file-metrics entries, in order: the files the program touched while starting, as
  // device paths ("\DEVICE\HARDDISKVOLUME2\...") or volume paths ("\VOLUME{...}\...").
  std::vector<std::u16string> fileNames;
  std::vector<PrefetchVolume> volumes;
};

// Offsets of the version-dependent fields, for tests that damage or inspect them.
struct PrefetchLayout {
  std::uint32_t metricsOffset = 0;
  std::uint32_t metricsEntrySize = 0;
  std::uint32_t lastRunOffset = 0;
  std::uint32_t runCountOffset = 0;
};
PrefetchLayout prefetchLayout(std::uint32_t version, bool variant2 = false);

// The uncompressed file. Throws std::invalid_argument for an unknown version.
Bytes writePrefetch(const PrefetchFile& file);
// The same data compressed as Windows 10 stores it: "MAM\x04", the uncompressed size, then
// Xpress Huffman data.
Bytes writeCompressedPrefetch(const PrefetchFile& file);

// The prefetch hash of a device path as Windows Vista and later compute it (the "2008" hash,
// over the upper-case path's UTF-16 bytes).
std::uint32_t prefetchHash(std::u16string_view devicePath);

}  // namespace korvane::testing
