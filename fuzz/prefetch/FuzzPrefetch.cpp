// Prefetch files from arbitrary bytes: the compressed form's header and data, then the
// header, run times, file names and volumes of what comes out.

#include <cstddef>
#include <cstdint>

#include "formats/prefetch/CompressedPrefetch.h"
#include "formats/prefetch/PrefetchFile.h"

using namespace korvane::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView file(data, size);
  prefetch::readPrefetchFile(file);
  if (const auto uncompressed = prefetch::uncompressedPrefetch(file))
    prefetch::readPrefetchFile(ByteView(uncompressed->data(), uncompressed->size()));
  return 0;
}
