/*
 * Tests the kernel crash-dump header reader on synthetic headers in both layouts, and the minidump
 * reader on corpus files. kernelDump fills a buffer with "PAGE" and writes chosen fields at
 * offsets set by the layout. The tests check the decoded values, the refusal of non-dumps and the
 * omission of unset or missing fields. Corpus tests need KORVANE_REQUIRE_CORPUS, compare results
 * against MANIFEST.tsv through manifestField, and feed cut and damaged copies to readMinidump.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/dump/KernelDumpHeader.h"
#include "formats/dump/Minidump.h"
#include "testlib/TestFiles.h"

namespace korvane::formats::dump {
namespace {

using Bytes = std::vector<std::uint8_t>;

ByteView viewOf(const Bytes& bytes) { return ByteView(bytes.data(), bytes.size()); }

// Writes value little-endian into width bytes at offset at. The caller must ensure b holds them.
void put(Bytes& b, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A kernel dump header as Windows writes it: "PAGE" everywhere it sets nothing.
Bytes kernelDump(DumpLayout layout, std::size_t size, std::uint32_t code, std::array<std::uint64_t, 4> parameters,
                 FileTime crashTime) {
  Bytes b(size);
  // Filler goes in every full 4-byte group; a trailing partial group stays zero, as the last byte
  // of a 4097-byte buffer does.
  for (std::size_t i = 0; i + 4 <= size; i += 4) std::copy_n("PAGE", 4, b.begin() + i);
  const bool wide = layout == DumpLayout::bits64;
  // The signature at offset 4 selects the layout: "DU64" for 64-bit, "DUMP" for 32-bit.
  std::copy_n(wide ? "DU64" : "DUMP", 4, b.begin() + 4);
  put(b, 0x08, 0xF, 4);
  put(b, 0x0C, wide ? 19041 : 2600, 4);
  put(b, wide ? 0x30 : 0x20, wide ? 0x8664 : 0x14C, 4);
  put(b, wide ? 0x34 : 0x24, 4, 4);
  put(b, wide ? 0x38 : 0x28, code, 4);
  // Parameters start at 0x40 and lie 8 bytes apart in the 64-bit layout, and at 0x2C, 4 bytes
  // apart, in the 32-bit layout.
  for (int i = 0; i < 4; ++i) put(b, (wide ? 0x40 : 0x2C) + i * (wide ? 8 : 4), parameters[i], wide ? 8 : 4);
  // A crash time of 0 leaves the filler in place.
  if (crashTime) put(b, wide ? 0xFA8 : 0xFC0, crashTime, 8);
  // The up-time is written only if the buffer holds it; the 64-bit field at 0x1030 needs 0x1038
  // bytes.
  if (b.size() >= (wide ? 0x1038u : 0xFC0u)) put(b, wide ? 0x1030 : 0xFB8, 36000000000ULL, 8);
  // Read back as dumpType.
  put(b, wide ? 0xF98 : 0xF88, 3, 4);  // a triage (mini) dump
  return b;
}

constexpr FileTime kCrash = 132539328000000000ULL;  // 2021-01-01T00:00:00Z

TEST(KernelDumpHeader, ReadsBothLayouts) {
  const Bytes small32 = kernelDump(DumpLayout::bits32, 0x10000, 0xA, {0x1, 0x2, 0x0, 0x80501234}, kCrash);
  const auto h32 = readKernelDumpHeader(viewOf(small32));
  ASSERT_TRUE(h32);
  EXPECT_EQ(h32->layout, DumpLayout::bits32);
  EXPECT_EQ(h32->bugCheckCode, 0xAu);
  // The 32-bit layout stores each parameter in 4 bytes, and 0x80501234 fits.
  EXPECT_EQ(h32->bugCheckParameters, (std::array<std::uint64_t, 4>{0x1, 0x2, 0x0, 0x80501234}));
  EXPECT_EQ(h32->machineImageType, 0x14Cu);
  EXPECT_EQ(h32->majorVersion, 0xFu);
  EXPECT_EQ(h32->minorVersion, 2600u);
  EXPECT_EQ(h32->numberProcessors, 4u);
  EXPECT_EQ(h32->dumpType, 3u);
  EXPECT_EQ(fileTimeIso(*h32->systemTime), "2021-01-01T00:00:00.0000000Z");
  EXPECT_EQ(h32->systemUpTime, 36000000000ULL);

  const Bytes small64 = kernelDump(DumpLayout::bits64, 0x10000, 0x1000007E,
                                   {0xFFFFFFFFC0000005, 0xFFFFF80312345678, 0xFFFF9A0123456789, 0x1}, kCrash);
  const auto h64 = readKernelDumpHeader(viewOf(small64));
  ASSERT_TRUE(h64);
  EXPECT_EQ(h64->layout, DumpLayout::bits64);
  EXPECT_EQ(h64->bugCheckCode, 0x1000007Eu);
  // 64-bit parameters keep all 8 bytes, sign-looking high bits included.
  EXPECT_EQ(h64->bugCheckParameters[0], 0xFFFFFFFFC0000005u);
  EXPECT_EQ(h64->bugCheckParameters[2], 0xFFFF9A0123456789u);
  EXPECT_EQ(h64->machineImageType, 0x8664u);
  EXPECT_EQ(h64->minorVersion, 19041u);
  EXPECT_EQ(h64->systemTime, kCrash);
  EXPECT_EQ(h64->systemUpTime, 36000000000ULL);
}

TEST(KernelDumpHeader, RefusesWhatIsNotADump) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool dump;
  };
  // One byte more than 4096, the smallest size the reader accepts here.
  const Bytes good = kernelDump(DumpLayout::bits32, 4097, 0x50, {}, kCrash);
  Bytes wrongKind = good;
  std::copy_n("DUMX", 4, wrongKind.begin() + 4);
  Bytes lowerCase = good;
  std::copy_n("page", 4, lowerCase.begin());
  Bytes minidump = good;
  std::copy_n("MDMP", 4, minidump.begin());
  const Case cases[] = {
      {"4097 bytes", good, true},
      {"exactly 4096 bytes", Bytes(good.begin(), good.begin() + 4096), false},
      {"empty", {}, false},
      {"unknown layout", wrongKind, false},
      {"signature case differs", lowerCase, false},
      {"a user-mode minidump", minidump, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readKernelDumpHeader(viewOf(c.bytes)).has_value(), c.dump);
  }
}

TEST(KernelDumpHeader, LeavesOutFieldsWindowsDidNotSetOrTheFileLacks) {
  // No crash time written: the field still holds "PAGEPAGE".
  const auto unset = readKernelDumpHeader(viewOf(kernelDump(DumpLayout::bits32, 8192, 0xEF, {}, 0)));
  ASSERT_TRUE(unset);
  EXPECT_FALSE(unset->systemTime);
  EXPECT_EQ(unset->bugCheckCode, 0xEFu);
  // A 64-bit header cut after 4097 bytes: the up-time at 0x1030 is not there; the rest is.
  const auto cut = readKernelDumpHeader(viewOf(kernelDump(DumpLayout::bits64, 4097, 0x133, {1, 2, 3, 4}, kCrash)));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->systemTime, kCrash);
  EXPECT_FALSE(cut->systemUpTime);
  EXPECT_EQ(cut->bugCheckParameters[3], 4u);
}

// "key=value" fields of the corpus manifest's summary for `path`.
std::string manifestField(const std::string& path, const std::string& key) {
  // Reopens the manifest for each lookup. Returns "" if no line matches the path or the key is
  // missing.
  std::ifstream in(testing::corpusRoot() / "MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    // rfind at position 0 tests a prefix: the line must begin "dump\t<path>\t".
    if (line.rfind("dump\t" + path + "\t", 0) != 0) continue;
    const auto at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    // Skips the space, the key and '='. For key "os" found at position p, the value starts at p+4.
    const auto start = at + key.size() + 2;
    // The value ends at the next space or tab, or at the end of the line when neither follows.
    return line.substr(start, line.find_first_of(" \t", start) - start);
  }
  return "";
}

TEST(Minidump, CorpusFilesAgreeWithTheManifest) {
  KORVANE_REQUIRE_CORPUS();
  int read = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::corpusRoot() / "dump")) {
    if (!entry.is_regular_file()) continue;
    // The path relative to the corpus root with forward slashes, the form the manifest uses.
    const std::string path = std::filesystem::relative(entry.path(), testing::corpusRoot()).generic_string();
    SCOPED_TRACE(path);
    const Bytes file = testing::readFileBytes(entry.path());
    // No corpus minidump may pass as a kernel dump header.
    EXPECT_FALSE(readKernelDumpHeader(viewOf(file)));
    const auto dump = readMinidump(viewOf(file));
    ASSERT_TRUE(dump);
    ++read;
    char version[16];
    // Lowercase hex with a 0x prefix, to match the manifest's text.
    std::snprintf(version, sizeof version, "0x%x", dump->version);
    EXPECT_EQ(manifestField(path, "version"), version);
    // The comparison is to whole seconds: the first 19 characters of the ISO text plus "Z".
    EXPECT_EQ(manifestField(path, "time"), fileTimeIso(dump->timeDateStamp).substr(0, 19) + "Z");
    const std::string os = manifestField(path, "os");
    // An entry with no os field skips the system-information checks.
    if (os.empty()) continue;  // the damaged samples
    ASSERT_TRUE(dump->systemInfo);
    const auto& s = *dump->systemInfo;
    EXPECT_EQ(os, std::to_string(s.majorVersion) + "." + std::to_string(s.minorVersion) + "." + std::to_string(s.buildNumber));
    EXPECT_EQ(manifestField(path, "arch"), std::to_string(s.processorArchitecture));
    EXPECT_EQ(manifestField(path, "streams"), std::to_string(dump->streams.size()));
  }
  // Exactly five minidumps are expected, so adding or removing a corpus file changes this count.
  EXPECT_EQ(read, 5);
}

TEST(Minidump, ReadsTheExceptionAndServicePack) {
  KORVANE_REQUIRE_CORPUS();
  const Bytes file = testing::readFileBytes(testing::corpusRoot() / "dump/log2timeline__plaso/WER1090.tmp.mdmp");
  const auto dump = readMinidump(viewOf(file));
  ASSERT_TRUE(dump && dump->systemInfo);
  EXPECT_EQ(dump->systemInfo->servicePack, u"Service Pack 1");
  const Bytes other = testing::readFileBytes(testing::corpusRoot() / "dump/rust-minidump__rust-minidump/test.dmp");
  const auto breakpad = readMinidump(viewOf(other));
  ASSERT_TRUE(breakpad && breakpad->exception);
  EXPECT_EQ(breakpad->exception->code, 0xC0000005u);  // an access violation
}

TEST(Minidump, SurvivesCutAndDamagedFiles) {
  KORVANE_REQUIRE_CORPUS();
  const Bytes file = testing::readFileBytes(testing::corpusRoot() / "dump/rust-minidump__rust-minidump/invalid-parameter.dmp");
  // Every 97-byte prefix, the empty one included. The results are ignored; the reader must only
  // return without crashing.
  for (std::size_t cut = 0; cut <= file.size(); cut += 97) readMinidump(ByteView(file.data(), cut));
  // Each of the first 512 bytes is set to 0xFF in turn, one copy per byte.
  for (std::size_t at = 0; at < 512 && at < file.size(); ++at) {
    Bytes damaged = file;
    damaged[at] = 0xFF;
    readMinidump(viewOf(damaged));
  }
  EXPECT_FALSE(readMinidump(ByteView(file.data(), 31)));
  // 32 bytes is the shortest prefix that reads; 31 is refused.
  EXPECT_TRUE(readMinidump(ByteView(file.data(), 32)));
}

}  // namespace
}  // namespace korvane::formats::dump
