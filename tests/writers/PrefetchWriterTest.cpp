/*
 * Builds prefetch files for one sample program in several format versions, plain and compressed,
 * and checks them against pyscca, sccainfo and the project's own prefetch reader. notepad() builds
 * the shared sample, and expectedByPyscca turns it into the exact text kPysccaScript should print,
 * including the rule that only version 26 and later keep eight run times. A separate test reads
 * the written bytes at fixed offsets, without any reader, to pin the layout. Another test checks
 * prefetchHash against a hash taken from a real file name.
 */
#include <gtest/gtest.h>

#include <string>

#include "Oracle.h"
#include "base/Text.h"
#include "formats/prefetch/CompressedPrefetch.h"
#include "formats/prefetch/PrefetchFile.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/PrefetchWriter.h"

namespace korvane::testing {
namespace {

// One day in 100-nanosecond FILETIME ticks: 86,400 seconds × 10,000,000.
constexpr std::uint64_t kDay = 864000000000ULL;
constexpr std::uint64_t kRun = 132000000000000000ULL;  // 2019-04-21

// The run count (11) exceeds the eight run times given, so a reader that derived the count from
// the times would fail.
PrefetchFile notepad(std::uint32_t version, bool variant2 = false) {
  PrefetchFile pf;
  pf.version = version;
  pf.variant2 = variant2;
  pf.executableName = u"NOTEPAD.EXE";
  pf.hash = prefetchHash(u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NOTEPAD.EXE");
  pf.runCount = 11;
  // The run times step back one day each, newest first: kRun, kRun - kDay, … kRun - 7 × kDay.
  for (int i = 0; i < 8; ++i) pf.runTimes.push_back(kRun - i * kDay);
  pf.fileNames = {u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NTDLL.DLL",
                  u"\\VOLUME{01d2a1b2c3d4e5f6-a1b2c3d4}\\WINDOWS\\SYSTEM32\\KERNEL32.DLL",
                  u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NOTEPAD.EXE"};
  // One volume whose serial 0xA1B2C3D4 is searched for by sccainfo in lowercase, created 400 days
  // before the last run.
  pf.volumes = {{u"\\DEVICE\\HARDDISKVOLUME2", 0xA1B2C3D4, kRun - 400 * kDay,
                 {u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS", u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32"}}};
  return pf;
}

// What pyscca reads of a file, one field a line.
const char* kPysccaScript = R"(
import sys, pyscca
f = pyscca.file()
f.open(sys.argv[1])
print('version', f.format_version)
print('executable', f.executable_filename)
print('hash', '%08X' % f.prefetch_hash)
print('runs', f.run_count)
for i in range(8):
    try:
        t = f.get_last_run_time_as_integer(i)
    except Exception:
        break
    if t: print('run', i, t)
for i in range(f.number_of_file_metrics_entries):
    print('file', f.get_file_metrics_entry(i).filename)
for i in range(f.number_of_volumes):
    v = f.get_volume_information(i)
    print('volume', v.device_path, '%08x' % v.serial_number, v.get_creation_time_as_integer())
)";

// Mirrors kPysccaScript line by line: hash in uppercase hex and serial in lowercase hex as the
// script formats them, and zero run times left out as the script's `if t:` does.
std::string expectedByPyscca(const PrefetchFile& pf) {
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08X", pf.hash);
  std::string text = "version " + std::to_string(pf.version) + "\nexecutable " + toUtf8(pf.executableName) +
                     "\nhash " + hash + "\nruns " + std::to_string(pf.runCount) + "\n";
  // Versions before 26 are expected to keep only the last run time. For version 17 only index 0 is
  // printed, and the script's get_last_run_time_as_integer(1) raises, which ends its loop.
  const std::size_t times = pf.version >= 26 ? 8 : 1;
  for (std::size_t i = 0; i < times && i < pf.runTimes.size(); ++i)
    if (pf.runTimes[i] != 0) text += "run " + std::to_string(i) + " " + std::to_string(pf.runTimes[i]) + "\n";
  for (const auto& name : pf.fileNames) text += "file " + toUtf8(name) + "\n";
  for (const auto& volume : pf.volumes) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08x", volume.serial);
    text += "volume " + toUtf8(volume.devicePath) + " " + serial + " " + std::to_string(volume.creationTime) + "\n";
  }
  return text;
}

struct VersionCase {
  std::uint32_t version;
  bool variant2;
  bool compressed;
};

class PrefetchVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(PrefetchVersions, PysccaReadsEveryFieldBack) {
  KORVANE_REQUIRE_PYTHON_MODULE("pyscca");
  const VersionCase c = GetParam();
  const PrefetchFile pf = notepad(c.version, c.variant2);
  TempFolder folder;
  // The file name carries the hash that prefetchHash gives for the NOTEPAD.EXE path, as Windows
  // names prefetch files.
  const auto path = folder.write("NOTEPAD.EXE-D8414F97.pf", c.compressed ? writeCompressedPrefetch(pf) : writePrefetch(pf));
  const ToolOutput out = runPython(kPysccaScript, path);
  ASSERT_EQ(out.exitCode, 0) << out.text;
  EXPECT_EQ(out.text, expectedByPyscca(pf));
}

TEST_P(PrefetchVersions, SccainfoAcceptsTheFile) {
  KORVANE_REQUIRE_TOOL("sccainfo");
  const VersionCase c = GetParam();
  const PrefetchFile pf = notepad(c.version, c.variant2);
  TempFolder folder;
  const auto path = folder.write("x.pf", c.compressed ? writeCompressedPrefetch(pf) : writePrefetch(pf));
  const ToolOutput out = runTool("sccainfo", {path.string()});
  ASSERT_EQ(out.exitCode, 0) << out.text;
  EXPECT_NE(out.text.find("Executable filename\t\t: NOTEPAD.EXE"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("Run count\t\t\t: 11"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("Serial number\t\t\t: 0xa1b2c3d4"), std::string::npos) << out.text;
}

TEST_P(PrefetchVersions, ThePrefetchReaderReadsEveryFieldBack) {
  const VersionCase c = GetParam();
  const PrefetchFile pf = notepad(c.version, c.variant2);
  const Bytes bytes = c.compressed ? writeCompressedPrefetch(pf) : writePrefetch(pf);
  Bytes plain = bytes;
  // readPrefetchFile takes the uncompressed layout, so compressed cases are unpacked first and
  // then checked through the same path.
  if (c.compressed) {
    const auto uncompressed = formats::prefetch::uncompressedPrefetch(formats::ByteView(bytes));
    ASSERT_TRUE(uncompressed.has_value());
    plain = *uncompressed;
  }
  const auto read = formats::prefetch::readPrefetchFile(formats::ByteView(plain));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->version, pf.version);
  EXPECT_EQ(read->executableName, pf.executableName);
  EXPECT_EQ(read->hash, pf.hash);
  EXPECT_EQ(read->runCount, std::optional<std::uint32_t>(pf.runCount));
  const std::size_t stored = pf.version >= 26 ? 8 : 1;
  // Only the first `stored` run times are expected back, because the writer keeps one or eight.
  // notepad always supplies eight, so begin() + stored stays in range.
  EXPECT_EQ(read->runTimes, std::vector<std::uint64_t>(pf.runTimes.begin(), pf.runTimes.begin() + stored));
  EXPECT_EQ(read->fileNames, pf.fileNames);
  // notepad writes exactly one volume, so a second entry would mean the reader misparsed the
  // volume table.
  ASSERT_EQ(read->volumes.size(), 1u);
  EXPECT_EQ(read->volumes[0].devicePath, pf.volumes[0].devicePath);
  EXPECT_EQ(read->volumes[0].serialNumber, pf.volumes[0].serial);
  EXPECT_EQ(read->volumes[0].creationTime, pf.volumes[0].creationTime);
}

// Each plain version is covered once; compression and variant2 are combined only with version 30.
INSTANTIATE_TEST_SUITE_P(Writers, PrefetchVersions,
                         ::testing::Values(VersionCase{17, false, false}, VersionCase{23, false, false},
                                           VersionCase{26, false, false}, VersionCase{30, false, false},
                                           VersionCase{30, false, true}, VersionCase{30, true, true}),
                         [](const auto& info) {
                           // Builds names such as v17, v30Compressed and v30Variant2Compressed.
                           return "v" + std::to_string(info.param.version) + (info.param.variant2 ? "Variant2" : "") +
                                  (info.param.compressed ? "Compressed" : "");
                         });

TEST(PrefetchWriter, StoresTheLayoutTheProgramReads) {
  // The fields the program reads, at the offsets it reads them.
  for (const std::uint32_t version : {17u, 23u, 26u, 30u}) {
    const PrefetchFile pf = notepad(version);
    const Bytes bytes = writePrefetch(pf);
    // Decodes little-endian values straight from the written bytes, independent of any reader.
    const auto u32 = [&](std::size_t at) {
      return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
             std::uint32_t(bytes[at + 3]) << 24;
    };
    const auto u64 = [&](std::size_t at) { return u32(at) | std::uint64_t(u32(at + 4)) << 32; };
    SCOPED_TRACE(version);
    EXPECT_EQ(u32(0), version);
    EXPECT_EQ(u32(12), bytes.size());
    // The last run time sits at 120 in version 17 and at 128 in the later versions.
    EXPECT_EQ(u64(version == 17 ? 120 : 128), pf.runTimes[0]);
    // A file-metrics entry is 20 bytes in version 17 and 32 in the later versions, and its name
    // offset is at 8 or 12 within the entry.
    const std::uint32_t entrySize = version == 17 ? 20 : 32;
    const std::uint32_t nameField = version == 17 ? 8 : 12;
    // u32(84) is taken as the start of the file-metrics array, and index 2 is the third entry,
    // which names NOTEPAD.EXE.
    const std::uint32_t third = u32(84) + 2 * entrySize;
    // The entry's name offset is relative to the filename-strings area whose start is read from
    // u32(100).
    const std::size_t name = u32(100) + u32(third + nameField);
    std::u16string text;
    // Reads UTF-16LE code units until a zero unit, so the writer must end each name with a
    // terminating null.
    for (std::size_t at = name; bytes[at] | bytes[at + 1]; at += 2) text += char16_t(bytes[at] | bytes[at + 1] << 8);
    EXPECT_EQ(text, pf.fileNames[2]);
  }
}

TEST(PrefetchWriter, HashMatchesWindows) {
  // NOTEPAD.EXE-D8414F97.pf of the corpus.
  EXPECT_EQ(prefetchHash(u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NOTEPAD.EXE"), 0xD8414F97u);
}

}  // namespace
}  // namespace korvane::testing
