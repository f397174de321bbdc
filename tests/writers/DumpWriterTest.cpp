/*
 * Checks the dump writers against readers. Kernel-dump cases build a header with writeKernelDump
 * and read fixed offsets byte by byte, then read the same bytes again through
 * readKernelDumpHeader, so writer and reader must agree on each layout. The minidump test writes a
 * dump and reads it back with readMinidump. When python3 is present, it also parses the dump with
 * an independent struct-based script and compares the text with what that script prints for a
 * corpus minidump.
 */
#include <gtest/gtest.h>

#include <string>

#include "Oracle.h"
#include "formats/dump/KernelDumpHeader.h"
#include "formats/dump/Minidump.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/DumpWriter.h"

namespace korvane::testing {
namespace {

// Assembles a little-endian integer from size bytes starting at at; bytes 0x78 0x56 read with size
// 2 give 0x5678.
std::uint64_t readLe(const Bytes& bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t(bytes.at(at + i)) << (8 * i);
  return value;
}

// One parameterised case: the layout width, the stop code and the four parameters the header
// should carry.
struct DumpCase {
  bool is64Bit;
  std::uint32_t code;
  std::array<std::uint64_t, 4> parameters;
};

class KernelDumps : public ::testing::TestWithParam<DumpCase> {};

TEST_P(KernelDumps, StopCodeAndParametersLieWhereTheDumpReaderLooks) {
  const DumpCase c = GetParam();
  KernelDump dump;
  dump.is64Bit = c.is64Bit;
  dump.bugCheckCode = c.code;
  dump.parameters = c.parameters;
  dump.systemTime = 132000000000000000ULL;
  dump.minorVersion = 19041;
  const Bytes bytes = writeKernelDump(dump);
  // The written dump must run past a 4096-byte first page, not stop at the header fields.
  EXPECT_GT(bytes.size(), 4096u);
  // The signature in the first eight bytes names the layout that the offsets below depend on.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), c.is64Bit ? "PAGEDU64" : "PAGEDUMP");
  // The offsets of the published header layouts.
  const std::size_t codeAt = c.is64Bit ? 56 : 40;
  // Each parameter takes 4 bytes in the 32-bit layout and 8 in the 64-bit one, so the second
  // parameter of a 64-bit case lies at 64 + 8 = 72.
  const std::size_t parametersAt = c.is64Bit ? 64 : 44;
  const std::size_t size = c.is64Bit ? 8 : 4;
  EXPECT_EQ(readLe(bytes, codeAt, 4), c.code);
  for (std::size_t i = 0; i < 4; ++i) {
    // A 32-bit header keeps only the low half of each parameter, so 0xFFFFFFFF00000001 is expected
    // back as 1.
    const std::uint64_t expected = c.is64Bit ? c.parameters[i] : (c.parameters[i] & 0xFFFFFFFFu);
    EXPECT_EQ(readLe(bytes, parametersAt + size * i, size), expected) << i;
  }
  // The constant sits at a different offset in each layout and must follow is64Bit.
  EXPECT_EQ(readLe(bytes, c.is64Bit ? 0x30 : 0x20, 4), c.is64Bit ? 0x8664u : 0x14Cu);
  // The system time lies at a layout-dependent offset and is compared as a full 8-byte value.
  EXPECT_EQ(readLe(bytes, c.is64Bit ? 0xFA8 : 0xFC0, 8), 132000000000000000ULL);
  // The minor version lies at offset 12 in both layouts.
  EXPECT_EQ(readLe(bytes, 12, 4), 19041u);

  const auto header = formats::dump::readKernelDumpHeader(formats::ByteView(bytes));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->layout, c.is64Bit ? formats::dump::DumpLayout::bits64 : formats::dump::DumpLayout::bits32);
  EXPECT_EQ(header->bugCheckCode, c.code);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(header->bugCheckParameters[i], c.is64Bit ? c.parameters[i] : (c.parameters[i] & 0xFFFFFFFFu)) << i;
  EXPECT_EQ(header->minorVersion, 19041u);
  EXPECT_EQ(header->systemTime, std::optional<std::uint64_t>(132000000000000000ULL));
  // No case sets a dump type, yet the reader must report 4 for each of them.
  EXPECT_EQ(header->dumpType, std::optional<std::uint32_t>(4));
}

// Two 32-bit cases and one 64-bit case; the third has a parameter wider than 32 bits. Each test
// name joins the layout and the decimal stop code, such as Layout32_10 or Layout32_292.
INSTANTIATE_TEST_SUITE_P(
    Writers, KernelDumps,
    ::testing::Values(DumpCase{false, 0xA, {0x10, 2, 0, 0x8054C3F0}},
                      DumpCase{true, 0x1000008E, {0xFFFFFFFFC0000005ULL, 0xFFFFF80002A5B3C0ULL, 0xFFFFF8800A1B2C30ULL, 0}},
                      DumpCase{false, 0x124, {0xFFFFFFFF00000001ULL, 0x85A0E02C, 0xB2000000, 0x1040080F}}),
    [](const auto& info) { return std::string(info.param.is64Bit ? "Layout64_" : "Layout32_") + std::to_string(info.param.code); });

// Reads a minidump's header and its system-information and exception streams.
const char* kMinidumpScript = R"(
import sys, struct
d = open(sys.argv[1], 'rb').read()
sig, ver, n, rva, _, stamp = struct.unpack('<IIIIII', d[:24])
print('header', d[:4].decode(), hex(ver & 0xffff), stamp)
lines = []
for i in range(n):
    kind, size, at = struct.unpack('<III', d[rva + 12 * i:rva + 12 * i + 12])
    if kind == 7:
        arch, level, rev, cpus, product, major, minor, build, platform, csd = struct.unpack('<HHHBBIIIII', d[at:at + 28])
        length = struct.unpack('<I', d[csd:csd + 4])[0]
        lines.append('system %d %d %d %d.%d.%d %d %s' % (size, arch, product, major, minor, build, platform, d[csd + 4:csd + 4 + length].decode('utf-16-le')))
    elif kind == 6:
        thread, _, code = struct.unpack('<III', d[at:at + 12])
        address = struct.unpack('<Q', d[at + 24:at + 32])[0]
        lines.append('exception %d %d %s %s' % (size, thread, hex(code), hex(address)))
print('\n'.join(sorted(lines)))
)";

TEST(MinidumpWriter, StreamsReadLikeAWindowsMinidump) {
  Minidump dump;
  dump.timeDateStamp = 1537549246;
  dump.csdVersion = u"Service Pack 1";
  dump.exceptionCode = 0xC0000005;
  dump.exceptionAddress = 0x7FF6A1B2C3D4;
  dump.threadId = 3048;
  const Bytes bytes = writeMinidump(dump);
  const auto read = formats::dump::readMinidump(formats::ByteView(bytes));
  ASSERT_TRUE(read.has_value());
  ASSERT_TRUE(read->systemInfo.has_value());
  // The build number is never set here, so 17134 must come from the writer's defaults.
  EXPECT_EQ(read->systemInfo->buildNumber, 17134u);
  EXPECT_EQ(read->systemInfo->servicePack, u"Service Pack 1");
  ASSERT_TRUE(read->exception.has_value());
  EXPECT_EQ(read->exception->code, 0xC0000005u);
  EXPECT_EQ(read->exception->address, 0x7FF6A1B2C3D4u);
  EXPECT_EQ(read->exception->threadId, 3048u);

  // The script check needs python3; without it the test ends as skipped after the reader checks
  // have already run.
  if (!toolAvailable("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
  TempFolder folder;
  const auto path = folder.write("WER1.tmp.mdmp", bytes);
  const ToolOutput out = runPython(kMinidumpScript, path);
  ASSERT_EQ(out.exitCode, 0) << out.text;
  // The script sorts its stream lines, so exception precedes system whatever order the writer
  // used; 168 and 56 are the stream sizes taken from the directory.
  EXPECT_EQ(out.text,
            "header MDMP 0xa793 1537549246\nexception 168 3048 0xc0000005 0x7ff6a1b2c3d4\n"
            "system 56 9 1 10.0.17134 2 Service Pack 1\n");

  // The same reading of a minidump Windows wrote.
  KORVANE_REQUIRE_CORPUS();
  // The same script run on a corpus minidump prints the same stream sizes, 168 and 56, as for the
  // written one.
  const auto sample = corpusRoot() / "dump/rust-minidump__rust-minidump/test.dmp";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << sample << " is missing";
  const ToolOutput real = runPython(kMinidumpScript, sample);
  ASSERT_EQ(real.exitCode, 0) << real.text;
  EXPECT_EQ(real.text,
            "header MDMP 0xa793 1171480435\nexception 168 3060 0xc0000005 0x40429e\n"
            "system 56 0 1 5.1.2600 2 Service Pack 2\n");
}

}  // namespace
}  // namespace korvane::testing
