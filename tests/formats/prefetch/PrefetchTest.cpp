/*
 * Tests the prefetch readers in three ways. Corpus files are compared line by line with the pyscca
 * bindings of libscca. MAM compression is told apart by its exact signature. Synthetic files from
 * writePrefetch check each version's layout and damaged input. describe renders a PrefetchFile in
 * the same tab-separated lines the helper script prints, so each comparison is a plain string
 * match per file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "base/Text.h"
#include "formats/prefetch/CompressedPrefetch.h"
#include "formats/prefetch/PrefetchFile.h"
#include "testlib/TestFiles.h"
#include "testlib/XpressEncoder.h"

namespace korvane::formats::prefetch {
namespace {

using Bytes = std::vector<std::uint8_t>;

ByteView viewOf(const Bytes& bytes) { return ByteView(bytes.data(), bytes.size()); }

// Sorted so the file order, and with it the numbering of the temporary copies, is the same on
// every run.
std::vector<std::filesystem::path> corpusPrefetchFiles() {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::corpusRoot() / "prefetch"))
    if (entry.is_regular_file()) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// What our reader says, in the lines pyscca_view.py prints.
std::string describe(const PrefetchFile& file) {
  // A missing run count prints as 0; the hash and volume serials print as 8 lower-case hex digits.
  std::ostringstream out;
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x", file.hash);
  out << "version\t" << file.version << "\nexe\t" << toUtf8(file.executableName) << "\nhash\t" << hash << "\nruncount\t"
      << file.runCount.value_or(0) << "\n";
  for (std::size_t i = 0; i < file.runTimes.size(); ++i) out << "runtime\t" << i << "\t" << file.runTimes[i] << "\n";
  for (std::size_t i = 0; i < file.volumes.size(); ++i) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08x", file.volumes[i].serialNumber);
    out << "volume\t" << i << "\t" << serial << "\t" << file.volumes[i].creationTime << "\t"
        << toUtf8(file.volumes[i].devicePath) << "\n";
  }
  for (std::size_t i = 0; i < file.fileNames.size(); ++i) out << "name\t" << i << "\t" << toUtf8(file.fileNames[i]) << "\n";
  return out.str();
}

TEST(PrefetchFile, ReadsTheCorpusAsLibsccaDoes) {
  KORVANE_REQUIRE_CORPUS();
  const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "pyscca_view.py";
  if (!testing::oracleModuleAvailable("pyscca"))
    GTEST_SKIP() << "pyscca (Debian's python3-libscca) is not installed";

  // pyscca reads uncompressed files only: compressed ones are decoded into a temporary folder.
  testing::TempFolder temp;
  std::vector<std::filesystem::path> sources;
  std::vector<std::string> ours;
  // Every path goes inside single quotes on one command line.
  std::string command = "/usr/bin/python3 '" + script.string() + "'";
  for (const auto& path : corpusPrefetchFiles()) {
    const Bytes bytes = testing::readFileBytes(path);
    const auto data = uncompressedPrefetch(viewOf(bytes));
    ASSERT_TRUE(data) << path;
    const auto file = readPrefetchFile(viewOf(*data));
    // Only files whose path contains notAPrefetch may be refused, and they are not passed to the
    // script.
    if (!file) {
      EXPECT_NE(path.string().find("notAPrefetch"), std::string::npos) << path;
      continue;
    }
    // Each copy is named by its index in sources, the number that the script's file lines refer
    // back to.
    const auto copy = temp.write(std::to_string(sources.size()) + ".pf", *data);
    command += " '" + copy.string() + "'";
    sources.push_back(path);
    ours.push_back(describe(*file));
  }
  ASSERT_GE(sources.size(), 100u);

  std::map<std::size_t, std::string> theirs;
  std::istringstream lines(testing::commandOutput(command));
  std::size_t current = 0;
  for (std::string line; std::getline(lines, line);) {
    // A line of "file", a tab and n switches to file n; every other line is appended to that
    // file's text.
    if (line.rfind("file\t", 0) == 0) current = std::stoul(line.substr(5));
    else theirs[current] += line + "\n";
  }
  int compared = 0, unreadable = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].string());
    // A file that pyscca reports as an error must be version 31 on our side, and at most 2 such
    // files are allowed.
    if (theirs[i].rfind("error\t", 0) == 0) {
      // libscca 20200717 cannot open version 31; everything else it must read.
      EXPECT_NE(ours[i].find("version\t31\n"), std::string::npos) << theirs[i];
      ++unreadable;
      continue;
    }
    EXPECT_EQ(ours[i], theirs[i]);
    ++compared;
  }
  EXPECT_GE(compared, 100);
  EXPECT_LE(unreadable, 2);
}

TEST(CompressedPrefetch, OnlyTheExactSignatureMeansCompressed) {
  // 200 zero bytes with version 30 and the SCCA signature, compressed with the MAM test encoder.
  Bytes scca(200, 0);
  scca[0] = 30;
  std::memcpy(scca.data() + 4, "SCCA", 4);
  const Bytes mam = testing::mamCompress(scca);
  ASSERT_TRUE(readMamHeader(viewOf(mam)));
  EXPECT_EQ(readMamHeader(viewOf(mam))->uncompressedSize, 200u);
  EXPECT_TRUE(uncompressedPrefetch(viewOf(mam)) == scca);

  Bytes other = mam;
  other[3] = 0x84;  // "MAM" and another byte: read as it is, and it is no prefetch file
  EXPECT_FALSE(readMamHeader(viewOf(other)));
  EXPECT_TRUE(uncompressedPrefetch(viewOf(other)) == other);
  EXPECT_FALSE(readPrefetchFile(viewOf(*uncompressedPrefetch(viewOf(other)))));

  // A damaged stream, or a stated size no data of that length can reach, gives nothing.
  EXPECT_FALSE(uncompressedPrefetch(viewOf(Bytes(mam.begin(), mam.begin() + 100))));
  Bytes huge = mam;
  // Byte 7 is set to 0xFF, so the stated size exceeds any output this short stream can reach.
  huge[7] = 0xFF;
  EXPECT_FALSE(uncompressedPrefetch(viewOf(huge)));
}

// A prefetch file of `version` with the given run times and names, the metrics array at
// `metricsOffset` and one volume.
Bytes writePrefetch(std::uint32_t version, std::uint32_t metricsOffset, const std::vector<FileTime>& runTimes,
                    std::uint32_t runCount, const std::vector<std::u16string>& names) {
  // The buffer starts at metricsOffset bytes, and put grows it whenever a field lands past the
  // end, so the volume ends up after everything written before it.
  Bytes b(metricsOffset, 0);
  auto put = [&](std::size_t at, std::uint64_t value, int width) {
    if (b.size() < at + width) b.resize(at + width, 0);
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  auto putText = [&](std::size_t at, std::u16string_view text) {
    // UTF-16LE with a NUL after the last character.
    for (std::size_t i = 0; i <= text.size(); ++i) put(at + 2 * i, i < text.size() ? text[i] : 0, 2);
  };
  put(0, version, 4);
  std::memcpy(b.data() + 4, "SCCA", 4);
  putText(16, u"PROGRAM.EXE");
  put(76, 0x12345678, 4);
  // Metrics entries are 20 bytes before version 23 and 32 from it on. The name offset sits at +8
  // or +12, and the length, in characters without the NUL, at +12 or +16.
  const std::size_t entrySize = version < 23 ? 20 : 32;
  // Strings follow the metrics array, so version 30 with metrics at 0x130 and 3 names puts them at
  // 0x130 + 96 = 0x190.
  const std::size_t stringsAt = metricsOffset + entrySize * names.size();
  put(84, metricsOffset, 4);
  put(88, names.size(), 4);
  put(100, stringsAt, 4);
  std::size_t nameAt = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    put(metricsOffset + entrySize * i + (version < 23 ? 8 : 12), nameAt, 4);
    put(metricsOffset + entrySize * i + (version < 23 ? 12 : 16), names[i].size(), 4);
    putText(stringsAt + nameAt, names[i]);
    // Name offsets are bytes from the start of the strings, so \A.DLL, \B.DLL and \C.EXE get 0, 14
    // and 28.
    nameAt += 2 * (names[i].size() + 1);
  }
  const auto slots = runTimeSlots(version);
  // Run times beyond the version's slot count are dropped.
  for (std::size_t i = 0; i < runTimes.size() && i < slots.count; ++i) put(slots.offset + 8 * i, runTimes[i], 8);
  // Version 30 or later with metrics at 0x128 keeps the run count at 0xC8, and other recent files
  // keep it at 0xD0.
  const std::size_t runCountAt = version < 23 ? 0x90 : version < 26 ? 0x98 : (version >= 30 && metricsOffset == 0x128) ? 0xC8 : 0xD0;
  put(runCountAt, runCount, 4);
  // One volume, placed at the current end of the buffer.
  const std::size_t volumesAt = b.size();
  const std::size_t volumeSize = version < 23 ? 40 : version < 30 ? 104 : 96;
  put(108, volumesAt, 4);
  put(112, 1, 4);
  // The volume's first field is the device path's offset from the volume. It is set to the entry
  // size, so the path follows right after the entry, and 23 is that path's length in characters.
  put(volumesAt, volumeSize, 4);
  put(volumesAt + 4, 23, 4);
  put(volumesAt + 8, 130000000000000000ULL, 8);
  put(volumesAt + 16, 0xA1B2C3D4, 4);
  putText(volumesAt + volumeSize, u"\\DEVICE\\HARDDISKVOLUME2");
  return b;
}

TEST(PrefetchFile, ReadsEachVersionsLayout) {
  const std::vector<std::u16string> names = {u"\\DEVICE\\HARDDISKVOLUME2\\WINDOWS\\SYSTEM32\\NTDLL.DLL",
                                             u"\\DEVICE\\HARDDISKVOLUME2\\TOOLS\\PROGRAM.EXE"};
  const std::vector<FileTime> eight = {8, 7, 6, 5, 4, 3, 2, 1};
  struct Case {
    std::uint32_t version, metricsOffset;
    std::size_t storedTimes;
  };
  // Versions 17 and 23 keep one run time, and 26 and later keep eight. Version 30 appears with
  // both metrics offsets, which move the run count.
  const Case cases[] = {{17, 0x98, 1}, {23, 0xF0, 1}, {26, 0x130, 8}, {30, 0x130, 8}, {30, 0x128, 8}, {31, 0x128, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << " metrics at " << c.metricsOffset);
    const auto file = readPrefetchFile(viewOf(writePrefetch(c.version, c.metricsOffset, eight, 42, names)));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version, c.version);
    EXPECT_EQ(file->executableName, u"PROGRAM.EXE");
    EXPECT_EQ(file->hash, 0x12345678u);
    EXPECT_EQ(file->runCount, 42u);
    EXPECT_EQ(file->runTimes, std::vector<FileTime>(eight.begin(), eight.begin() + c.storedTimes));
    EXPECT_EQ(file->fileNames, names);
    ASSERT_EQ(file->volumes.size(), 1u);
    EXPECT_EQ(file->volumes[0].devicePath, u"\\DEVICE\\HARDDISKVOLUME2");
    EXPECT_EQ(file->volumes[0].serialNumber, 0xA1B2C3D4u);
  }
}

TEST(PrefetchFile, ReadsDamagedFilesAsFarAsTheyGo) {
  const std::vector<std::u16string> names = {u"\\A.DLL", u"\\B.DLL", u"\\C.EXE"};
  const Bytes good = writePrefetch(30, 0x130, {1, 2}, 2, names);
  EXPECT_FALSE(readPrefetchFile(viewOf(Bytes(good.begin(), good.begin() + 104)))) << "104 bytes are too few";
  EXPECT_TRUE(readPrefetchFile(viewOf(Bytes(good.begin(), good.begin() + 105))));

  // The metrics array claims more entries than the file holds; a name lies outside the file.
  Bytes damaged = good;
  // Bytes 88 and 89 turn the name count from 3 into 0xFFFF.
  damaged[88] = 0xFF;
  damaged[89] = 0xFF;
  // Bytes 12 to 14 of the second entry turn B.DLL's name offset from 14 into 0x00FFFFFF.
  damaged[0x130 + 32 + 12] = 0xFF;
  damaged[0x130 + 32 + 13] = 0xFF;
  damaged[0x130 + 32 + 14] = 0xFF;
  const auto file = readPrefetchFile(viewOf(damaged));
  ASSERT_TRUE(file);
  // The reader keeps the names it can read: A first, B dropped, C still present once.
  EXPECT_EQ(file->fileNames.front(), u"\\A.DLL");
  EXPECT_EQ(std::count(file->fileNames.begin(), file->fileNames.end(), u"\\B.DLL"), 0);
  EXPECT_EQ(std::count(file->fileNames.begin(), file->fileNames.end(), u"\\C.EXE"), 1);

  // Every cut gives a file or nothing; nothing is read past the end (the sanitizers check).
  for (std::size_t cut = 0; cut <= good.size(); ++cut) readPrefetchFile(ByteView(good.data(), cut));
}

}  // namespace
}  // namespace korvane::formats::prefetch
