// PE version resources: the headers, the resource tree and the version block of arbitrary
// files, and VerQueryValueW's walk over arbitrary blocks.

#include <cstddef>
#include <cstdint>

#include "formats/pe/PeHeaders.h"
#include "formats/pe/VersionInfo.h"

using namespace korvane::formats;

namespace {

void queryEverything(ByteView block) {
  pe::queryVersionValue(block, u"\\");
  if (const auto translation = pe::queryVersionValue(block, u"\\VarFileInfo\\Translation"))
    pe::readTranslations(translation->bytes);
  if (const auto value = pe::queryVersionValue(block, u"\\StringFileInfo\\040904B0\\FileVersion")) pe::versionText(*value);
  pe::queryVersionValue(block, u"\\StringFileInfo\\040904E4\\");
  pe::listVersionStrings(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView file(data, size);
  if (const auto headers = pe::readPeHeaders(file)) headers->fileOffsetOf(0x1000, 0x100);
  if (const auto block = pe::findVersionInfo(file)) queryEverything(*block);
  queryEverything(file);
  return 0;
}
