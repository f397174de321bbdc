// Every prefetch, PE and dump file of the corpus, whole and cut short, through every reader of
// those formats (each reader also gets the other formats' files): nothing may crash, hang or
// trip the sanitizers.

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/dump/KernelDumpHeader.h"
#include "formats/dump/Minidump.h"
#include "formats/pe/PeHeaders.h"
#include "formats/pe/VersionInfo.h"
#include "formats/prefetch/CompressedPrefetch.h"
#include "formats/prefetch/PrefetchFile.h"
#include "formats/xpress/XpressHuffman.h"
#include "testlib/TestFiles.h"

namespace korvane::formats {
namespace {

void readWithEveryReader(ByteView file) {
  if (const auto data = prefetch::uncompressedPrefetch(file)) prefetch::readPrefetchFile(ByteView(data->data(), data->size()));
  if (file.size() > 8) {
    const std::uint64_t stated = std::min<std::uint64_t>(*file.u32(4), xpress::maxDecodedSize(file.size() - 8));
    std::vector<std::uint8_t> out(std::min<std::uint64_t>(stated, 1u << 20));
    xpress::decompress(file.from(8).bytes(), out);
  }
  if (const auto block = pe::findVersionInfo(file)) {
    pe::queryVersionValue(*block, u"\\");
    pe::queryVersionValue(*block, u"\\VarFileInfo\\Translation");
    pe::listVersionStrings(*block);
  }
  dump::readKernelDumpHeader(file);
  dump::readMinidump(file);
}

TEST(CorpusSweep, EveryReaderSurvivesEveryFile) {
  KORVANE_REQUIRE_CORPUS();
  int files = 0;
  for (const char* kind : {"prefetch", "pe", "dump"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testing::corpusRoot() / kind)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      const auto bytes = testing::readFileBytes(entry.path());
      ++files;
      for (std::size_t part = 1; part <= 8; ++part) readWithEveryReader(ByteView(bytes.data(), bytes.size() * part / 8));
    }
  }
  EXPECT_GE(files, 120);
}

}  // namespace
}  // namespace korvane::formats
