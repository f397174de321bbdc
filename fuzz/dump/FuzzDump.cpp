// Kernel dump headers and minidumps from arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "formats/dump/KernelDumpHeader.h"
#include "formats/dump/Minidump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const korvane::formats::ByteView file(data, size);
  korvane::formats::dump::readKernelDumpHeader(file);
  korvane::formats::dump::readMinidump(file);
  return 0;
}
